// The C run-time as the Windows player saw it: number parsing and printf formatting in the
// C locale whatever the user's locale, with exponents of at least three digits ("1e-008"),
// the classic rand() sequence, and a heap that keeps what was freed for reuse. Everything that turns numbers
// into text or back goes through here, so saved files and script output match on every machine.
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

// The heap keeps the memory a torn-down scene freed for the next one, as the Windows heap does,
// instead of handing it back to the system and faulting it in again page by page: scenes are
// rebuilt whenever a page is left (from its snapshot) or a game is loaded, and pictures are
// decoded into buffers of the same few sizes. glibc gives the top of its heap back once 128 KiB
// of it are free and maps every block from 128 KiB up anew (until a freed one raises both
// marks); now it keeps up to 64 MiB free and maps only blocks of 32 MiB and more, from the
// start. Once, at start-up.
void KeepFreedHeap();

} // namespace win32
