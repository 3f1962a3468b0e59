// The log: a C stream on "log.txt", flushed per line, plus the observer list.
#include "core/qrDebug.h"

#include <cstdarg>

#include "platform/win32/CRuntime.h"

namespace {

std::string& FileName() {
    static std::string name = "log.txt";
    return name;
}

} // namespace

void qrDebug::SetFileName(const std::string& name) {
    FileName() = name;
}

qrDebug::qrDebug() {
    // A log that cannot open its file still reaches its observers.
    file_ = std::fopen(FileName().c_str(), "w");
}

qrDebug::~qrDebug() {
    if (file_) std::fclose(file_);
}

void qrDebug::Print(const char* text, int type, bool notify) {
    const char* prefix = type == kWarning ? "[Warning] " : type == kError ? "[Error] " : "";
    if (text && file_) {
        std::fputs(prefix, file_);
        std::fputs(text, file_);
        std::fputc('\n', file_);
        std::fflush(file_);
    }
    lastMessage_ = text ? text : "";
    if (!notify) return;
    // Observers may log in turn; each must see the text it was called for.
    const std::string message = lastMessage_;
    Notify(&qrObserver<qrDebug>::OnDebugMessage, message, type);
}

void qrDebug::PrintFormatted(int type, const char* format, va_list args) {
    if (!format) return;
    char buffer[kMaxMessage];
    win32::vsnprintf(buffer, sizeof buffer, format, args);
    Print(buffer, type, true);
}

void qrDebug::Log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    PrintFormatted(kLog, format, args);
    va_end(args);
}

void qrDebug::Warning(const char* format, ...) {
    va_list args;
    va_start(args, format);
    PrintFormatted(kWarning, format, args);
    va_end(args);
}

void qrDebug::Error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    PrintFormatted(kError, format, args);
    va_end(args);
}

void qrDebug::Verbose(const char* format, ...) {
    va_list args;
    va_start(args, format);
    PrintFormatted(kVerbose, format, args);
    va_end(args);
}
