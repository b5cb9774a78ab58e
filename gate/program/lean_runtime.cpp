// The gate is linked statically, and the C++ runtime's own error paths would bring in far
// more than the gate itself: the runtime's text of each error goes through the C library's
// message catalogues, and its last-resort handler through the symbol demangler. These
// definitions take their place in the gate's link (and in no other program's).
//
// Each of the runtime's throws below means a request the gate cannot meet (its only cause in
// the gate is a string or buffer beyond what memory holds), so each ends the gate as a lack
// of memory does: with the failure line for error 7.
#include <cstdlib>
#include <new>

namespace std {

[[noreturn]] void __throw_bad_alloc() { throw std::bad_alloc(); }
[[noreturn]] void __throw_bad_array_new_length() { throw std::bad_alloc(); }
[[noreturn]] void __throw_bad_cast() { throw std::bad_alloc(); }
[[noreturn]] void __throw_bad_typeid() { throw std::bad_alloc(); }
[[noreturn]] void __throw_bad_exception() { throw std::bad_alloc(); }
[[noreturn]] void __throw_logic_error(const char*) { throw std::bad_alloc(); }
[[noreturn]] void __throw_domain_error(const char*) { throw std::bad_alloc(); }
[[noreturn]] void __throw_invalid_argument(const char*) { throw std::bad_alloc(); }
[[noreturn]] void __throw_length_error(const char*) { throw std::bad_alloc(); }
[[noreturn]] void __throw_out_of_range(const char*) { throw std::bad_alloc(); }
[[noreturn]] void __throw_out_of_range_fmt(const char*, ...) { throw std::bad_alloc(); }
[[noreturn]] void __throw_runtime_error(const char*) { throw std::bad_alloc(); }
[[noreturn]] void __throw_range_error(const char*) { throw std::bad_alloc(); }
[[noreturn]] void __throw_overflow_error(const char*) { throw std::bad_alloc(); }
[[noreturn]] void __throw_underflow_error(const char*) { throw std::bad_alloc(); }

}  // namespace std

namespace __gnu_cxx {

// An exception that nothing catches ends the program at once, without naming its type.
[[noreturn]] void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
