// Shared test helpers.
#include "TestSupport.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>

namespace test {

// Ties changes of process-wide state to the life of an object: the working folder, the locale and
// the log's observers are changed in constructors and put back in destructors, so nested scopes
// must end in reverse order. The folder name joins the process id and a random number, retried
// while it is taken. The file helpers work on whole files as bytes, with relative paths following
// the working folder.
ScopedWorkDir::ScopedWorkDir() {
    previous_ = std::filesystem::current_path().string();
    std::random_device rd;
    const auto base = std::filesystem::temp_directory_path();
    std::filesystem::path dir;
    do {
        dir = base / ("vyltest-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    } while (std::filesystem::exists(dir));
    std::filesystem::create_directories(dir);
    path_ = dir.string();
    std::filesystem::current_path(dir);
}

ScopedWorkDir::~ScopedWorkDir() {
    std::error_code ec;
    // The scratch folder is left before it is removed. The error code versions are used because a
    // throw from a destructor would end the process.
    std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(path_, ec);
}

ScopedLocale::ScopedLocale(const char* name) {
    const char* current = std::setlocale(LC_ALL, nullptr);
    // Copied, because the next setlocale call may overwrite the string it returned.
    previous_ = current ? current : "C";
    active_ = std::setlocale(LC_ALL, name) != nullptr;
}

ScopedLocale::~ScopedLocale() {
    std::setlocale(LC_ALL, previous_.c_str());
}

LogCapture::LogCapture() {
    qrDebug::Instance()->AddObserver(this);
}

LogCapture::~LogCapture() {
    if (qrDebug::Exists()) qrDebug::Instance()->RemoveObserver(this);
}

void LogCapture::OnDebugMessage(const std::string& text, int type) {
    messages.emplace_back(text, type);
}

bool LogCapture::Contains(const std::string& fragment) const {
    for (const auto& m : messages)
        if (m.first.find(fragment) != std::string::npos) return true;
    return false;
}

// A file that can't be opened gives an empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
}

std::string DataPath(const std::string& relative) {
    const char* root = std::getenv("VYL_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/" + relative;
}

} // namespace test
