// C-locale number conversion and Windows-style printf over glibc's *_l functions.
#include "platform/win32/CRuntime.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <malloc.h>

namespace win32 {
namespace {

// The function-local static is built once, on first use, even if several threads arrive together.
// The locale object is then kept for the whole process, so the pointer may be used by any caller
// at any time.
locale_t CLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Switches the calling thread to the C locale for the lifetime of the object.
class ScopedCLocale {
public:
    // uselocale changes only the calling thread and returns what was set before, which the
    // destructor puts back on every way out of the scope, exceptions included.
    ScopedCLocale() : previous_(uselocale(CLocale())) {}
    ~ScopedCLocale() { uselocale(previous_); }
    // A copy would restore the previous locale a second time, perhaps after another switch, so
    // copying is ruled out.
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

private:
    locale_t previous_;
};

// glibc writes at least two exponent digits, the Windows CRT three. Widen one formatted
// floating-point conversion, keeping the field width when it was padded with blanks.
void WidenExponent(std::string& text) {
    const std::size_t e = text.find_first_of("eE");
    // Text such as "inf" or a plain "%g" result has no exponent and is left alone; the size check
    // keeps the read of text[sign] inside the string.
    if (e == std::string::npos || e + 1 >= text.size()) return;
    const std::size_t sign = e + 1;
    if (text[sign] != '+' && text[sign] != '-') return;
    std::size_t digits = 0;
    while (sign + 1 + digits < text.size() && text[sign + 1 + digits] >= '0' &&
           text[sign + 1 + digits] <= '9')
        ++digits;
    if (digits >= 3) return;
    // The zeros go between the sign and the digits: "1e-08" has two digits, so one zero is
    // inserted and it becomes "1e-008".
    text.insert(sign + 1, 3 - digits, '0');
    // Each added zero takes back one blank of padding, in front for right-justified text and
    // behind for left-justified. "   1e-08" (width 8) becomes "  1e-008", still 8 wide; with no
    // blanks left the text simply grows.
    for (std::size_t added = 3 - digits; added > 0; --added) {
        if (!text.empty() && text.front() == ' ')
            text.erase(0, 1);
        else if (!text.empty() && text.back() == ' ')
            text.pop_back();
    }
}

// What ParseSpec learns about one directive. The text is handed to the C library unchanged, while
// the other fields tell AppendConversion which types to take from the argument list.
struct ConversionSpec {
    std::string text; // the whole "%...c" directive
    char conversion = 0;
    std::string length; // "", "h", "hh", "l", "ll", "L", "z", "j", "t"
    bool starWidth = false;
    bool starPrecision = false;
};

// Reads one directive starting at format[pos] == '%'; returns the position after it.
std::size_t ParseSpec(const char* format, std::size_t pos, ConversionSpec& spec) {
    const std::size_t start = pos++;
    // strchr also finds the terminator of its search string, so the test for a zero character must
    // come first, or the scan would run past the end of the format.
    while (format[pos] && std::strchr("-+ #0'", format[pos]))
        ++pos;
    if (format[pos] == '*') {
        spec.starWidth = true;
        ++pos;
    }
    while (format[pos] >= '0' && format[pos] <= '9')
        ++pos;
    if (format[pos] == '.') {
        ++pos;
        if (format[pos] == '*') {
            spec.starPrecision = true;
            ++pos;
        }
        while (format[pos] >= '0' && format[pos] <= '9')
            ++pos;
    }
    const std::size_t lengthStart = pos;
    while (format[pos] && std::strchr("hlLqjzt", format[pos]))
        ++pos;
    spec.length.assign(format + lengthStart, pos - lengthStart);
    spec.conversion = format[pos];
    // A format that ends inside a directive leaves pos on the terminator, which lets FormatV's
    // loop stop. The conversion is then 0 and the directive is printed as written: "100%" gives
    // "100%".
    if (format[pos]) ++pos;
    spec.text.assign(format + start, pos - start);
    return pos;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"

// T must be exactly the type the directive expects, because the value passes through snprintf's
// variable arguments unchecked. Stars remain in spec.text, so width and precision are passed only
// where a star stands for them.
template <typename T>
void AppendOne(std::string& out, const ConversionSpec& spec, int width, int precision, T value) {
    char buffer[512];
    int n = 0;
    if (spec.starWidth && spec.starPrecision)
        n = std::snprintf(buffer, sizeof buffer, spec.text.c_str(), width, precision, value);
    else if (spec.starWidth)
        n = std::snprintf(buffer, sizeof buffer, spec.text.c_str(), width, value);
    else if (spec.starPrecision)
        n = std::snprintf(buffer, sizeof buffer, spec.text.c_str(), precision, value);
    else
        n = std::snprintf(buffer, sizeof buffer, spec.text.c_str(), value);
    // A negative result means the C library could not format the value; the directive then adds
    // nothing.
    if (n < 0) return;
    // snprintf returns the full length without the terminator, so 511 characters fit in the
    // 512-byte buffer and 512 do not.
    if (static_cast<std::size_t>(n) < sizeof buffer) {
        std::string piece(buffer, static_cast<std::size_t>(n));
        // The "%a" conversions are left out on purpose: their hexadecimal digits may include an
        // "e" that is no exponent.
        if (std::strchr("eEgG", spec.conversion)) WidenExponent(piece);
        out += piece;
        return;
    }
    // Rare: a huge width or a long string argument. Format again into a buffer that fits.
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    // The value was taken from the argument list by the caller and is held here, so formatting it
    // a second time consumes nothing more.
    if (spec.starWidth && spec.starPrecision)
        std::snprintf(big.data(), big.size(), spec.text.c_str(), width, precision, value);
    else if (spec.starWidth)
        std::snprintf(big.data(), big.size(), spec.text.c_str(), width, value);
    else if (spec.starPrecision)
        std::snprintf(big.data(), big.size(), spec.text.c_str(), precision, value);
    else
        std::snprintf(big.data(), big.size(), spec.text.c_str(), value);
    // Drops the extra byte that held snprintf's terminator, which would otherwise end up inside
    // the result.
    big.pop_back();
    if (std::strchr("eEgG", spec.conversion)) WidenExponent(big);
    out += big;
}

// The list comes by reference so that each directive carries on where the last one stopped. Every
// known conversion must take exactly one value of the right type, or all later arguments are
// misread.
void AppendConversion(std::string& out, const ConversionSpec& spec, va_list& args) {
    int width = 0;
    int precision = 0;
    // Width comes before precision in the argument list, and both come before the value: "%*.*f"
    // reads int, int, double.
    if (spec.starWidth) width = va_arg(args, int);
    if (spec.starPrecision) precision = va_arg(args, int);
    const std::string& len = spec.length;
    switch (spec.conversion) {
    case 'd':
    case 'i':
        // Arguments of "h" and "hh" were promoted to int by the call, so they fall to the last
        // branch; snprintf narrows them again from the length in spec.text.
        if (len == "ll" || len == "q" || len == "j")
            AppendOne(out, spec, width, precision, va_arg(args, long long));
        else if (len == "l" || len == "z" || len == "t")
            AppendOne(out, spec, width, precision, va_arg(args, long));
        else
            AppendOne(out, spec, width, precision, va_arg(args, int));
        return;
    case 'o':
    case 'u':
    case 'x':
    case 'X':
        if (len == "ll" || len == "q" || len == "j")
            AppendOne(out, spec, width, precision, va_arg(args, unsigned long long));
        else if (len == "l" || len == "z" || len == "t")
            AppendOne(out, spec, width, precision, va_arg(args, unsigned long));
        else
            AppendOne(out, spec, width, precision, va_arg(args, unsigned int));
        return;
    case 'c':
        AppendOne(out, spec, width, precision, va_arg(args, int));
        return;
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        if (len == "L")
            AppendOne(out, spec, width, precision, va_arg(args, long double));
        else
            AppendOne(out, spec, width, precision, va_arg(args, double));
        return;
    case 's': {
        const char* text = va_arg(args, const char*);
        // With the substitute text a null pointer is treated like any other string, so "%.3s"
        // shows "(nu".
        AppendOne(out, spec, width, precision, text ? text : "(null)");
        return;
    }
    case 'p':
        AppendOne(out, spec, width, precision, va_arg(args, void*));
        return;
    case 'n':
        // Writing through the argument list is never wanted; consume it and write nothing.
        (void)va_arg(args, void*);
        return;
    default:
        out += spec.text; // unknown directive: shown as written
        return;
    }
}

#pragma GCC diagnostic pop

// Starting at 1 gives the same sequence as srand(1) when a program never seeds.
std::uint32_t g_randState = 1;

} // namespace

double atof(const char* text) {
    if (!text) return 0.0;
    return strtod_l(text, nullptr, CLocale());
}

int atoi(const char* text) {
    if (!text) return 0;
    errno = 0;
    const long long value = strtoll_l(text, nullptr, 10, CLocale());
    // strtoll_l already stops at the long long limits, and the clamp narrows that to int:
    // "3000000000" gives 2147483647.
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

std::string FormatV(const char* format, va_list args) {
    std::string out;
    if (!format) return out;
    // snprintf takes no locale argument, so the thread's locale is switched for the whole loop;
    // otherwise a decimal comma could appear in the output.
    ScopedCLocale cLocale;
    va_list work;
    // Working on a copy leaves the caller's list where it was. The copy is also a true va_list
    // object, which AppendConversion needs for its reference parameter.
    va_copy(work, args);
    for (std::size_t pos = 0; format[pos];) {
        if (format[pos] != '%') {
            const char* next = std::strchr(format + pos, '%');
            const std::size_t end = next ? static_cast<std::size_t>(next - format) : std::strlen(format);
            out.append(format + pos, end - pos);
            pos = end;
            continue;
        }
        // Only a plain "%%" becomes a percent sign here; a form such as "%5%" goes through
        // ParseSpec and is shown as written.
        if (format[pos + 1] == '%') {
            out += '%';
            pos += 2;
            continue;
        }
        ConversionSpec spec;
        pos = ParseSpec(format, pos, spec);
        AppendConversion(out, spec, work);
    }
    va_end(work);
    return out;
}

std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = FormatV(format, args);
    va_end(args);
    return out;
}

int vsnprintf(char* buffer, std::size_t size, const char* format, va_list args) {
    if (!buffer || size == 0) return 0;
    const std::string text = FormatV(format, args);
    // The result is the count really stored, not the length wanted as in standard C: 123456789
    // into 8 bytes stores "1234567" and returns 7, so callers cannot detect a cut from it.
    const std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

int snprintf(char* buffer, std::size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The namespace is spelled out to keep the C library's function of the same name out of the
    // call.
    const int n = win32::vsnprintf(buffer, size, format, args);
    va_end(args);
    return n;
}

std::string FormatG(double value) {
    return Format("%g", value);
}

void srand(unsigned int seed) {
    g_randState = seed;
}

int rand() {
    // Unsigned arithmetic wraps modulo 2^32, which the sequence relies on. From state 1 the next
    // state is 2745024, and its upper half gives 41 as the first number.
    g_randState = g_randState * 214013u + 2531011u;
    return static_cast<int>((g_randState >> 16) & 0x7FFFu);
}

void KeepFreedHeap() {
    // Setting either mark also turns off glibc's own adjustment of both. 32 MiB is the largest
    // mapping threshold glibc accepts on 64-bit systems, so raising it would have no effect.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

} // namespace win32
