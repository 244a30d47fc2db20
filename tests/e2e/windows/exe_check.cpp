// What Windows and Explorer see of vaskor.exe itself: a 32-bit GUI program that imports only
// system DLLs, whose first icon group holds the 32 x 32 and 16 x 16 images in 16 colours,
// whose version record reads 0.1.0.10 with the title "Vaskor", and whose manifest asks for
// Common Controls 6, system DPI awareness and no elevation.
//   exe_check.exe PATH-OF-VASKOR.EXE      prints what is wrong and exits 1, or exits 0
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

// Shared by Check and the DLL loop in wmain; any count above 0 turns the exit code into 1.
int failures = 0;

// Does not stop the run, so one run can report several faults; code that needs the checked thing
// to exist tests for it again.
void Check(bool ok, const char* what) {
  if (!ok) {
    std::printf("FAIL: %s\n", what);
    ++failures;
  }
}

// Copies with memcpy because a file offset need not be aligned for T. A T that would run past the
// end stays zeroed, so a cut-off file shows up as failed checks later.
template <typename T>
T At(const std::vector<char>& file, std::size_t offset) {
  T v{};
  if (offset + sizeof(T) <= file.size()) std::memcpy(&v, file.data() + offset, sizeof(T));
  return v;
}

// The names of the DLLs in the import table, read from the file's bytes.
std::set<std::string> ImportedDlls(const std::vector<char>& file, WORD& machine, WORD& subsystem) {
  std::set<std::string> dlls;
  const auto peOffset = At<LONG>(file, offsetof(IMAGE_DOS_HEADER, e_lfanew));
  const auto nt = At<IMAGE_NT_HEADERS32>(file, static_cast<std::size_t>(peOffset));
  machine = nt.FileHeader.Machine;
  subsystem = nt.OptionalHeader.Subsystem;
  // machine and subsystem are set before this return, so a 64-bit exe still gets its own messages
  // for them. Its data directories lie at other offsets than in this struct, hence the empty set.
  if (nt.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC) return dlls;
  // The section table follows the signature, the file header and the optional header: with the PE
  // header at 128 and 224 optional bytes it starts at 128 + 4 + 20 + 224 = 376.
  const std::size_t sections = static_cast<std::size_t>(peOffset) + sizeof(DWORD) +
                               sizeof(IMAGE_FILE_HEADER) + nt.FileHeader.SizeOfOptionalHeader;
  // Maps an address in the loaded image to a place in the file. With a section at 0x2000 whose
  // data starts at 0x600, rva 0x2010 gives 0x610. 0 means that no section holds it.
  auto fileOffset = [&](DWORD rva) -> std::size_t {
    for (WORD i = 0; i < nt.FileHeader.NumberOfSections; ++i) {
      const auto s = At<IMAGE_SECTION_HEADER>(file, sections + i * sizeof(IMAGE_SECTION_HEADER));
      if (rva >= s.VirtualAddress && rva < s.VirtualAddress + s.SizeOfRawData)
        return rva - s.VirtualAddress + s.PointerToRawData;
    }
    return 0;
  };
  const DWORD imports =
      nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
  // The table has no count: a descriptor with Name 0 ends it. Past the end of the file At gives
  // zeros, which ends the loop too.
  for (std::size_t at = fileOffset(imports); at != 0; at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
    const auto d = At<IMAGE_IMPORT_DESCRIPTOR>(file, at);
    if (d.Name == 0) break;
    const std::size_t name = fileOffset(d.Name);
    std::string dll;
    // Upper case, since DLL names differ in case between linkers and the list in wmain is compared
    // exactly.
    for (std::size_t i = name; i < file.size() && file[i] != '\0'; ++i)
      dll += static_cast<char>(std::toupper(static_cast<unsigned char>(file[i])));
    dlls.insert(dll);
  }
  return dlls;
}

#pragma pack(push, 2)
// Packed to 2, an entry takes 14 bytes as in the resource; default alignment would pad it to 16
// and shift each entry after the first.
struct GroupIconEntry {
  BYTE width, height, colorCount, reserved;
  WORD planes, bitCount;
  DWORD bytes;
  WORD id;
};
struct GroupIconHeader {
  WORD reserved, type, count;
};
#pragma pack(pop)

// FALSE ends the enumeration at the first name. An integer id arrives as the pointer's own value,
// so id 1 is stored as 1.
BOOL CALLBACK FirstName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR first) {
  *reinterpret_cast<UINT_PTR*>(first) = reinterpret_cast<UINT_PTR>(name);
  return FALSE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::printf("usage: exe_check PATH-OF-VASKOR.EXE\n");
    return 2;
  }
  const wchar_t* exe = argv[1];

  std::ifstream in(exe, std::ios::binary);
  // A file that cannot be opened gives an empty vector, which the next check reports.
  const std::vector<char> file((std::istreambuf_iterator<char>(in)), {});
  Check(!file.empty(), "the exe can be read");
  WORD machine = 0, subsystem = 0;
  const std::set<std::string> dlls = ImportedDlls(file, machine, subsystem);
  Check(machine == IMAGE_FILE_MACHINE_I386, "PE32 for i386");
  Check(subsystem == IMAGE_SUBSYSTEM_WINDOWS_GUI, "GUI subsystem");
  const std::set<std::string> system{"ADVAPI32.DLL", "COMCTL32.DLL", "GDI32.DLL", "KERNEL32.DLL",
                                     "MSVCRT.DLL",   "SHELL32.DLL",  "USER32.DLL"};
  // Without this check an empty set would pass the loop below unnoticed.
  Check(!dlls.empty(), "an import table");
  for (const auto& dll : dlls) {
    if (!system.count(dll)) std::printf("FAIL: imports %s, not a system DLL\n", dll.c_str());
    failures += system.count(dll) ? 0 : 1;
  }

  // As a data file the exe is mapped without running its code or loading its imports, which is
  // enough to read resources.
  HMODULE module = LoadLibraryExW(exe, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  Check(module != nullptr, "the exe loads as a data file");
  if (module == nullptr) return 1;

  // The first icon group, as Explorer picks it.
  UINT_PTR firstGroup = 0;
  EnumResourceNamesW(module, RT_GROUP_ICON, FirstName, reinterpret_cast<LONG_PTR>(&firstGroup));
  Check(firstGroup == 1, "the first icon group has the id 1");
  HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(1), RT_GROUP_ICON);
  Check(group != nullptr, "icon group 1");
  if (group != nullptr) {
    const auto* header =
        static_cast<const GroupIconHeader*>(LockResource(LoadResource(module, group)));
    const auto* entries = reinterpret_cast<const GroupIconEntry*>(header + 1);
    bool large = false, small = false;
    for (WORD i = 0; i < header->count; ++i) {
      // Either field may tell the colours: 4 bits per pixel give 2^4 = 16, and colorCount holds
      // the number itself.
      const bool sixteenColours = entries[i].bitCount == 4 || entries[i].colorCount == 16;
      large = large || (entries[i].width == 32 && entries[i].height == 32 && sixteenColours);
      small = small || (entries[i].width == 16 && entries[i].height == 16 && sixteenColours);
    }
    Check(large, "a 32 x 32 image in 16 colours");
    Check(small, "a 16 x 16 image in 16 colours");
  }

  HRSRC manifest = FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST);
  Check(manifest != nullptr, "a manifest");
  if (manifest != nullptr) {
    // The resource has no terminating null, so the length comes from SizeofResource.
    const std::string text(static_cast<const char*>(LockResource(LoadResource(module, manifest))),
                           SizeofResource(module, manifest));
    Check(text.find("Microsoft.Windows.Common-Controls") != std::string::npos &&
              text.find("version=\"6.0.0.0\"") != std::string::npos,
          "the manifest asks for Common Controls 6");
    Check(text.find("<dpiAware") != std::string::npos &&
              text.find(">true</dpiAware>") != std::string::npos,
          "the manifest declares system DPI awareness");
    Check(text.find("level=\"asInvoker\"") != std::string::npos, "the manifest runs asInvoker");
  }
  FreeLibrary(module);

  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(exe, &ignored);
  Check(size != 0, "a version record");
  if (size != 0) {
    std::vector<char> info(size);
    GetFileVersionInfoW(exe, 0, size, info.data());
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // MAKELONG takes the low word first: (1, 0) is 0.1 and (10, 0) is 0.10.
    Check(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) &&
              fixed->dwFileVersionMS == MAKELONG(1, 0) && fixed->dwFileVersionLS == MAKELONG(10, 0),
          "file version 0.1.0.10");
    // The strings are filed under language and code page in hex: 0x0409 and 0x04b0 give the block
    // 040904b0. The first pair listed is the one used.
    struct Translation {
      WORD language, codePage;
    }* translation = nullptr;
    bool titled = false;
    if (VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                       reinterpret_cast<void**>(&translation), &length) &&
        length >= sizeof(Translation)) {
      wchar_t key[64];
      swprintf(key, 64, L"\\StringFileInfo\\%04x%04x\\FileDescription", translation->language,
               translation->codePage);
      wchar_t* value = nullptr;
      titled = VerQueryValueW(info.data(), key, reinterpret_cast<void**>(&value), &length) &&
               std::wstring(value) == L"Vaskor";
    }
    Check(titled, "the version record's FileDescription is \"Vaskor\"");
  }

  if (failures == 0) std::printf("PASS\n");
  return failures == 0 ? 0 : 1;
}
