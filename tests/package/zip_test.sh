#!/usr/bin/env bash
# The Windows download as a user gets it: the zip that CPack makes from this build holds
# exactly vaskor.exe (the very exe of the build) and README.txt, at its top; the README is
# Japanese text that Notepad reads on any Windows (UTF-8 with a byte order mark, CRLF) and tells
# of VSK.INI, of the Startup folder and of removal. The two files are left unpacked in OUT for
# the exe check, which runs on the unpacked exe.
#   zip_test.sh CPackConfig.cmake VERSION BUILT_EXE OUT
set -euo pipefail
config=$1 version=$2 built=$3 out=$4
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

cpack --config "$config" -B "$dir/out" >"$dir/cpack.log" 2>&1 || {
  cat "$dir/cpack.log" >&2
  echo "FAIL: cpack" >&2
  exit 1
}
zip="$dir/out/vaskor-$version-win32.zip"
[ -f "$zip" ] || {
  echo "FAIL: no $(basename "$zip"); cpack made: $(ls "$dir/out")" >&2
  exit 1
}
rm -rf "$out"
/usr/bin/python3 - "$zip" "$built" "$out" "$version" <<'PY'
import sys, zipfile
zip_path, built, out, version = sys.argv[1:]
problems = []
with zipfile.ZipFile(zip_path) as z:
    names = sorted(z.namelist())
    if names != ["README.txt", "vaskor.exe"]:
        problems.append("entries %s" % names)
    z.extractall(out)
    if "vaskor.exe" in names and z.read("vaskor.exe") != open(built, "rb").read():
        problems.append("vaskor.exe is not the built exe")
    if "README.txt" in names:
        raw = z.read("README.txt")
        if not raw.startswith(b"\xef\xbb\xbf"):
            problems.append("README.txt has no UTF-8 byte order mark")
        if raw.count(b"\n") == 0 or raw.count(b"\n") != raw.count(b"\r\n"):
            problems.append("README.txt lines do not all end in CRLF")
        try:
            text = raw.decode("utf-8-sig")
        except UnicodeDecodeError as e:
            problems.append("README.txt is not UTF-8: %s" % e)
            text = ""
        for needed in ("VSK.INI", "shell:startup", version, "スタートアップ", "削除"):
            if needed not in text:
                problems.append("README.txt does not mention %r" % needed)
for p in problems:
    print("FAIL: zip: " + p, file=sys.stderr)
sys.exit(1 if problems else 0)
PY
echo "zip: $(basename "$zip") holds vaskor.exe and README.txt ($(stat -c %s "$zip") bytes)"
