// Helpers of the window tests, which run the player window in the test's process under a
// virtual X server: the toolkit's event loop pumped until a condition holds, a pixel of the
// window read back from a screenshot (ImageMagick's "import"), and the toolkit's assertions
// recorded.
#pragma once

#include <wx/app.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace windowtest {

// The toolkit's failed assertions, recorded by RecordAssertion (installed with
// wxSetAssertHandler) instead of shown in a box that waits for a click; a test expects none.
inline std::vector<std::string>& Assertions() {
    static std::vector<std::string> recorded;
    return recorded;
}

inline void RecordAssertion(const wxString& file, int line, const wxString& func, const wxString& cond,
                            const wxString& msg) {
    Assertions().push_back(
        (file + ":" + std::to_string(line) + " " + func + ": " + cond + " " + msg).ToStdString());
}

// Runs the toolkit's event processing and the engine's idle tick until `done` or the time
// limit (generous: a slow machine, a virtual display).
inline bool PumpUntil(const std::function<bool()>& done, int seconds = 60) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        if (done()) return true;
        wxMilliSleep(10);
    }
    return done();
}

// The colour of one window pixel (opaque ARGB), from a screenshot of the window by ImageMagick;
// 0 when it could not be taken.
inline std::uint32_t PixelOf(unsigned long window, int x, int y) {
    const std::string command = "import -window " + std::to_string(window) + " -crop 1x1+" +
                                std::to_string(x) + "+" + std::to_string(y) +
                                " +repage -depth 8 txt:- 2>/dev/null";
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        pclose(pipe);
    }
    const auto hash = output.find('#', output.find('\n'));
    if (hash == std::string::npos || hash + 7 > output.size()) return 0;
    return 0xFF000000u |
           static_cast<std::uint32_t>(std::strtoul(output.substr(hash + 1, 6).c_str(), nullptr, 16));
}

} // namespace windowtest
