// The C++ runtime's error paths, cut down for vaskor.exe alone (the tests keep the full ones).
//
// Nothing in the program catches an exception (its code is built without them): the standard
// library's throw helpers, and the terminate handler that a throw would end in, can only end the
// process. Their library versions bring the exception classes with their message strings and the
// symbol demangler of the verbose terminate handler; the library's operator new and static
// guards, which can throw, bring the unwinder with its frame tables. These definitions take their
// place at link time and end the process at once, as the uncaught throw would.
#include <bits/functexcept.h>
#include <cxxabi.h>

#include <cstddef>
#include <cstdlib>
#include <new>

namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

namespace std {
void __throw_bad_exception() { std::abort(); }
void __throw_bad_alloc() { std::abort(); }
void __throw_bad_array_new_length() { std::abort(); }
void __throw_bad_cast() { std::abort(); }
void __throw_bad_typeid() { std::abort(); }
void __throw_bad_function_call() { std::abort(); }
void __throw_logic_error(const char*) { std::abort(); }
void __throw_domain_error(const char*) { std::abort(); }
void __throw_invalid_argument(const char*) { std::abort(); }
void __throw_length_error(const char*) { std::abort(); }
void __throw_out_of_range(const char*) { std::abort(); }
void __throw_out_of_range_fmt(const char*, ...) { std::abort(); }
void __throw_runtime_error(const char*) { std::abort(); }
void __throw_range_error(const char*) { std::abort(); }
void __throw_overflow_error(const char*) { std::abort(); }
void __throw_underflow_error(const char*) { std::abort(); }
void __throw_system_error(int) { std::abort(); }
void __throw_future_error(int) { std::abort(); }
}  // namespace std

// With nothing thrown, the allocation of exception objects is never reached; the library's own
// keeps an emergency pool behind a lock of the threads library.
extern "C" {
void* __cxa_allocate_exception(std::size_t) noexcept { std::abort(); }
void __cxa_free_exception(void*) noexcept { std::abort(); }
void* __cxa_allocate_dependent_exception() noexcept { std::abort(); }
void __cxa_free_dependent_exception(void*) noexcept { std::abort(); }
}

// Allocation as the library's operator new does it where no new-handler is set (none is): a
// failure ends in a throw of bad_alloc, which ends the process. The library's own, and its
// nothrow form, whose catch never gets that far either, would bring the unwinder with them.
void* operator new(std::size_t size) {
  void* p = std::malloc(size != 0 ? size : 1);
  if (p == nullptr) std::abort();
  return p;
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

// The guards of function-local statics. The library's are for many threads (a lock, a throw on
// a recursive initialization); only the one thread of the exe runs the program's code (window
// procedures, timers and out-of-context event hooks all come to the thread that made them), so
// a flag that is set while one initializes and ends the process when that one re-enters is the
// same.
namespace __cxxabiv1 {
extern "C" {
int __cxa_guard_acquire(__guard* g) {
  auto* bytes = reinterpret_cast<unsigned char*>(g);
  if (bytes[0] != 0) return 0;  // done
  if (bytes[1] != 0) std::abort();  // its own initialization asked for it again
  bytes[1] = 1;
  return 1;
}
void __cxa_guard_release(__guard* g) noexcept {
  auto* bytes = reinterpret_cast<unsigned char*>(g);
  bytes[1] = 0;
  bytes[0] = 1;
}
void __cxa_guard_abort(__guard* g) noexcept { reinterpret_cast<unsigned char*>(g)[1] = 0; }
}
}  // namespace __cxxabiv1
