// QR_ASSERT(condition, message): a check of an internal invariant, something that holds unless
// the code itself is wrong. Never for data read from disk or given by a user: those are errors
// to report (a false or null result and a log line). When the condition fails the program
// stops at once with the file, the line, the condition and the message on stderr and in the
// log. Checked while NDEBUG is not defined (debug and sanitizer builds); a release build
// compiles the condition out without evaluating it.
#pragma once

// Reports the failed check and aborts.
[[noreturn]] void qrAssertFailed(const char* condition, const char* message, const char* file, int line);

#ifdef NDEBUG
#define QR_ASSERT(condition, message) ((void)sizeof((condition) ? 1 : 0))
#else
#define QR_ASSERT(condition, message)                                                                        \
    ((condition) ? (void)0 : qrAssertFailed(#condition, (message), __FILE__, __LINE__))
#endif
