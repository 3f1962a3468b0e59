// Helpers of the window tests, which run the player window in the test's process under a
// virtual X server: the toolkit's event loop pumped until a condition holds, a pixel or a
// rectangle of the window read back from a screenshot (ImageMagick's "import"), the toolkit's
// assertions recorded, a modal dialog acted on from inside its loop, and a window manager on the
// display.
#pragma once

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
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

// What a shell command prints on its standard output.
inline std::string CommandOutput(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        pclose(pipe);
    }
    return output;
}

// The colour of one window pixel (opaque ARGB), from a screenshot of the window by ImageMagick;
// 0 when it could not be taken.
inline std::uint32_t PixelOf(unsigned long window, int x, int y) {
    const std::string output =
        CommandOutput("import -window " + std::to_string(window) + " -crop 1x1+" + std::to_string(x) + "+" +
                      std::to_string(y) + " +repage -depth 8 txt:- 2>/dev/null");
    const auto hash = output.find('#', output.find('\n'));
    if (hash == std::string::npos || hash + 7 > output.size()) return 0;
    return 0xFF000000u |
           static_cast<std::uint32_t>(std::strtoul(output.substr(hash + 1, 6).c_str(), nullptr, 16));
}

// The colours of a rectangle of window pixels (opaque ARGB, rows top first) from one screenshot;
// empty when it could not be taken whole.
inline std::vector<std::uint32_t> PixelsOf(unsigned long window, int x, int y, int width, int height) {
    const std::string output =
        CommandOutput("import -window " + std::to_string(window) + " -crop " + std::to_string(width) + "x" +
                      std::to_string(height) + "+" + std::to_string(x) + "+" + std::to_string(y) +
                      " +repage -depth 8 txt:- 2>/dev/null");
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    std::size_t found = 0;
    // After the header, a line a pixel: "x,y: (r,g,b)  #RRGGBB  ...".
    for (std::size_t line = output.find('\n'); line != std::string::npos;
         line = output.find('\n', line + 1)) {
        const char* at = output.c_str() + line + 1;
        char* end = nullptr;
        const long px = std::strtol(at, &end, 10);
        if (end == at || *end != ',') continue;
        const long py = std::strtol(end + 1, &end, 10);
        const std::size_t hash = output.find('#', static_cast<std::size_t>(end - output.c_str()));
        if (hash == std::string::npos || hash + 7 > output.size() || px < 0 || px >= width || py < 0 ||
            py >= height)
            continue;
        pixels[static_cast<std::size_t>(py) * width + px] =
            0xFF000000u |
            static_cast<std::uint32_t>(std::strtoul(output.substr(hash + 1, 6).c_str(), nullptr, 16));
        ++found;
    }
    if (found != pixels.size()) pixels.clear();
    return pixels;
}

// Acts on the first dialog of type Dialog that opens, from inside its modal loop.
template <class Dialog>
class DialogWatch {
public:
    explicit DialogWatch(std::function<void(Dialog&)> act) : act_(std::move(act)) {
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            for (wxWindow* window : wxTopLevelWindows) {
                auto* dialog = dynamic_cast<Dialog*>(window);
                if (!dialog || !dialog->IsModal() || done) continue;
                done = true;
                timer_.Stop();
                act_(*dialog);
                return;
            }
        });
        timer_.Start(50);
    }
    bool done = false;

private:
    std::function<void(Dialog&)> act_;
    wxTimer timer_;
};

inline void Press(wxDialog& dialog, int id) {
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(&dialog);
    dialog.GetEventHandler()->ProcessEvent(click);
}

// Whether the root window of the display has this property (as xprop names it).
inline bool RootHasProperty(const std::string& name) {
    const std::string output = CommandOutput("xprop -root " + name + " 2>/dev/null");
    return output.find("no such atom") == std::string::npos && output.find(name) == 0;
}

// Asks for a new size of the top-level window that holds this one, as another program on the
// display would (through the window manager, where there is one).
inline void ResizeTopLevelOf(unsigned long window, int width, int height) {
    CommandOutput("xdotool windowsize $(xwininfo -tree -id " + std::to_string(window) +
                  " | sed -n 's/.*Parent window id: \\(0x[0-9a-f]*\\).*/\\1/p') " + std::to_string(width) +
                  " " + std::to_string(height) + " 2>/dev/null");
}

// A window manager on the test's display for as long as this lives: evilwm, small, and one that
// honours a window's request for full screen. Running says whether it took the display.
class WindowManager {
public:
    WindowManager() {
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        // A core X font: a virtual display has no other.
        char name[] = "evilwm", fontSwitch[] = "-fn", font[] = "fixed";
        char* argv[] = {name, fontSwitch, font, nullptr};
        if (posix_spawnp(&pid_, name, &quiet, nullptr, argv, environ) != 0) pid_ = 0;
        posix_spawn_file_actions_destroy(&quiet);
        if (pid_ > 0) running_ = PumpUntil([] { return RootHasProperty("_NET_SUPPORTING_WM_CHECK"); }, 30);
    }
    ~WindowManager() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM); // it takes its properties off the display as it goes
        waitpid(pid_, nullptr, 0);
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    bool Running() const { return running_; }

private:
    pid_t pid_ = 0;
    bool running_ = false;
};

} // namespace windowtest
