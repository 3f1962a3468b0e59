// The process-wide log. Every message becomes one line of "log.txt" in the working folder
// ("[Warning] " or "[Error] " before those types) and goes, without prefix, to the log's
// observers (the debug console). The file is truncated when the log is created and flushed
// after every line, so a crash keeps its last words.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

#include "core/qrNotifier.h"

class qrDebug;

template <>
class qrObserver<qrDebug> {
public:
    virtual ~qrObserver() = default;
    // text without prefix; type 0 plain, 1 warning, 2 error, 4 detail (others passed through).
    virtual void OnDebugMessage(const std::string& text, int type) {
        (void)text;
        (void)type;
    }
};

class qrDebug : public qrNotifier<qrDebug> {
public:
    enum Type { kLog = 0, kWarning = 1, kError = 2, kVerbose = 4 };

    // Formatted messages are cut to this many bytes, terminator included.
    static constexpr int kMaxMessage = 1024;

    // The one writing operation; a null text writes no line but still notifies with "".
    void Print(const char* text, int type, bool notify);

    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Warning(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Error(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Verbose(const char* format, ...) __attribute__((format(printf, 2, 3)));

    const std::string& GetLastMessage() const { return lastMessage_; }
    bool IsFileOpen() const { return file_ != nullptr; }

    // The file the next created log writes to; tests point it elsewhere. Default "log.txt".
    static void SetFileName(const std::string& name);

private:
    friend class qrSingleton<qrDebug>;
    qrDebug();
    ~qrDebug();
    qrDebug(const qrDebug&) = delete;
    qrDebug& operator=(const qrDebug&) = delete;

    void PrintFormatted(int type, const char* format, va_list args) __attribute__((format(printf, 3, 0)));

    std::string lastMessage_;
    std::FILE* file_ = nullptr;
};
