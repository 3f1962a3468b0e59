// The C run-time as the Windows player saw it: number parsing and printf formatting in the
// C locale whatever the user's locale, with exponents of at least three digits ("1e-008"),
// and the classic rand() sequence. Everything that turns numbers into text or back goes
// through here, so saved files and script output match on every machine.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

namespace win32 {

// atof in the C locale: leading blanks skipped, the longest number prefix read, 0 when none.
double atof(const char* text);
inline double atof(const std::string& text) {
    return atof(text.c_str());
}

// atoi in the C locale; values beyond the int range saturate instead of overflowing.
int atoi(const char* text);
inline int atoi(const std::string& text) {
    return atoi(text.c_str());
}

// printf into a std::string in the C locale, exponents widened to three digits.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// Bounded form: writes at most size - 1 characters and a terminator (cuts overlong output);
// returns the number of characters written.
int snprintf(char* buffer, std::size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int vsnprintf(char* buffer, std::size_t size, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));

// "%g" of one value.
std::string FormatG(double value);

// The Windows generator: s = s * 214013 + 2531011; result (s >> 16) & 0x7FFF. One per process.
constexpr int RAND_MAX_WIN = 0x7FFF;
void srand(unsigned int seed);
int rand();

} // namespace win32
