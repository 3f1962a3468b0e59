// The end of a failed internal check: one line on stderr and in the log, then abort, so a
// debugger or the sanitizer's report shows where it happened.
#include "core/qrAssert.h"

#include <cstdio>
#include <cstdlib>

#include "core/qrDebug.h"

void qrAssertFailed(const char* condition, const char* message, const char* file, int line) {
    // A check that fails while this one is being reported (the log's own) must not loop.
    static bool reporting = false;
    std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", file, line, condition, message);
    std::fflush(stderr);
    if (!reporting && qrDebug::Exists()) {
        reporting = true;
        qrDebug::Instance()->Error("%s:%d: assertion failed: %s (%s)", file, line, condition, message);
    }
    std::abort();
}
