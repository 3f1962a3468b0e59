// Shared test helpers: scratch folders, locale switching and log capture.
#pragma once

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/qrDebug.h"

namespace test {

// Creates a fresh folder under the system's temp folder and makes it the working folder;
// restores the previous working folder and removes the scratch folder afterwards.
class ScopedWorkDir {
public:
    ScopedWorkDir();
    ~ScopedWorkDir();
    ScopedWorkDir(const ScopedWorkDir&) = delete;
    ScopedWorkDir& operator=(const ScopedWorkDir&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    std::string previous_;
};

// Switches the process locale (LC_ALL) for the scope; Active() is false when the locale is missing.
class ScopedLocale {
public:
    explicit ScopedLocale(const char* name);
    ~ScopedLocale();
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;
    bool Active() const { return active_; }

private:
    std::string previous_;
    bool active_ = false;
};

// Collects every log message while alive.
class LogCapture : public qrObserver<qrDebug> {
public:
    LogCapture();
    ~LogCapture() override;
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    void OnDebugMessage(const std::string& text, int type) override;
    bool Contains(const std::string& fragment) const;
    std::vector<std::pair<std::string, int>> messages;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& data);
// The folder of committed test data (tests/data).
std::string DataPath(const std::string& relative);

// Polls `done` every 2 ms until it holds or `milliseconds` have passed (work on other threads).
template <class Predicate>
bool WaitFor(Predicate done, int milliseconds = 5000) {
    for (int waited = 0; waited < milliseconds && !done(); waited += 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return done();
}

} // namespace test
