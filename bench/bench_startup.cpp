// How long the player takes to show a story: from process start to the first presented frame of
// the sample story (the whole player: toolkit, window, GL context, engine, archive, scripts, the
// first page's pictures, one frame), against a process that does only what every player must do
// on that path: it opens the archive and decodes the first page's pictures (its background, the
// pictures of its scene and of the shared layers), then starts the toolkit and makes the window
// as the player does (a frame of the story's size holding the player's canvas with its GL 3.3
// core context) and presents one empty frame; the line gives that window's own figure. Both are
// this program started anew (the same libraries to load), timed by the parent from the start of
// the child to the lines the child writes at its goals; rounds of both run over the bench's time,
// and the line says how many it took.
// Then, in one more player round, the resident memory after 5 s on the sample's first page and
// the share of one core the player used over those 5 s; that page moves (clouds drift, the title
// screen pulses), so every frame is drawn, and the same is measured on a still page made of the
// sample's pictures, where nothing has to be drawn again.
//
// The player needs an X display: without DISPLAY the bench runs itself again under xvfb-run.
#include <spawn.h>
#include <stb_image.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/timer.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "archive/vylArchive.h"
#include "assets/qrAssetTypeRegistry.h"
#include "assets/qrExternalAssetProvider.h"
#include "core/qrXML.h"
#include "host/CommandLine.h"
#include "host/MainApp.h"
#include "host/MainFrame.h"
#include "host/PlayerCanvas.h"

extern char** environ;

namespace {

// A round starts two processes, over a second together; the two still-page runs follow.
constexpr RoundLimits kLimits = [] {
    RoundLimits limits = kLongRounds;
    limits.most = 240;
    return limits;
}();
constexpr int kStillSeconds = 5;

// ---------------------------------------------------------------- the floor

void CollectTextures(qrXML& cursor, std::set<std::string>& out) {
    if (cursor.HasAttribute("texture")) out.insert(cursor.ReadString("texture", ""));
    if (!cursor.EnterFirstChild()) return;
    do {
        CollectTextures(cursor, out);
    } while (cursor.NextElement());
    cursor.LeaveChild();
}

// The pictures the first page shows: its background, its scene's and the shared layers'.
std::set<std::string> FirstPagePictures(qrXML index) {
    std::set<std::string> names;
    if (!index.EnterChild("Story")) return names;
    if (index.EnterChild("Global")) {
        CollectTextures(index, names);
        index.LeaveChild();
    }
    if (index.EnterChild("Chapter") && index.EnterChild("Page")) {
        if (index.HasAttribute("background")) names.insert(index.ReadString("background", ""));
        if (index.EnterChild("Scene")) CollectTextures(index, names);
    }
    return names;
}

// The story's canvas size, as the player sizes its window; 800 x 600 when the index says none.
wxSize CanvasSize(qrXML index) {
    wxSize size(800, 600);
    if (index.EnterChild("Settings") && index.HasAttribute("canvas-size")) {
        const qrVector2 canvas = index.ReadVector2("canvas-size", qrVector2{800.0f, 600.0f});
        if (canvas.x >= 1.0f && canvas.y >= 1.0f)
            size = wxSize(static_cast<int>(canvas.x), static_cast<int>(canvas.y));
    }
    return size;
}

// The toolkit's start, main loop and end around the application, as the player's main runs them.
int RunToolkit(wxApp* application) {
    wxApp::SetInstance(application);
    static char name[] = "vyloria";
    static char* argv[] = {name, nullptr};
    int argc = 1;
    return wxEntry(argc, argv);
}

// The window every player makes before its first frame, as the player makes it: the toolkit
// started, a frame of the story's size holding the player's canvas with its GL 3.3 core
// context made current, shown, and, once the toolkit has handled the window's first events (at
// the first idle pass, where the player draws its frames), one empty frame cleared and presented.
class WindowFloorApp : public wxApp {
public:
    explicit WindowFloorApp(wxSize size) : size_(size) {}

    bool OnInit() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, "Vyloria");
        canvas_ = new PlayerCanvas(frame_);
        if (!canvas_->IsUsable()) return false;
        frame_->SetClientSize(size_);
        frame_->Show();
        canvas_->SetSize(size_);
        return canvas_->SetCurrent(*canvas_->Context());
    }

    bool ProcessIdle() override {
        if (frame_ && !presented_) {
            presented_ = true;
            glViewport(0, 0, size_.GetWidth(), size_.GetHeight());
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            canvas_->SwapBuffers();
            glFinish();
            std::printf("window\n");
            std::fflush(stdout);
            frame_->Destroy();
        }
        return wxApp::ProcessIdle();
    }

private:
    wxSize size_;
    wxFrame* frame_ = nullptr;
    PlayerCanvas* canvas_ = nullptr;
    bool presented_ = false;
};

int RunFloor(const char* archivePath) {
    RegisterEngineAssetTypes();
    vylArchive archive;
    if (!archive.OpenFile(archivePath, "index.xml")) return 2;
    int decoded = 0;
    for (const std::string& name : FirstPagePictures(archive.GetIndex())) {
        std::unique_ptr<qrExternalAsset> asset(archive.OpenAsset(name));
        void* data = nullptr;
        int size = 0;
        if (!asset || !asset->ReadAll(data, size)) return 2;
        int width = 0, height = 0, channels = 0;
        stbi_uc* pixels =
            stbi_load_from_memory(static_cast<const stbi_uc*>(data), size, &width, &height, &channels, 4);
        if (!pixels) return 2;
        stbi_image_free(pixels);
        ++decoded;
    }
    if (decoded == 0) return 2;
    std::printf("done %d\n", decoded);
    std::fflush(stdout);
    return RunToolkit(new WindowFloorApp(CanvasSize(archive.GetIndex())));
}

// ---------------------------------------------------------------- the player

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The player's application object, which says when the first frame has been presented and,
// when asked to stay, samples the still page after its seconds and closes the window.
class BenchApp : public MainApp {
public:
    explicit BenchApp(bool stay) : stay_(stay) {}

    bool ProcessIdle() override {
        const bool ticks = Running() != nullptr;
        const bool more = MainApp::ProcessIdle();
        if (ticks && !reported_) {
            reported_ = true;
            std::printf("frame\n");
            std::fflush(stdout);
            if (!stay_) {
                Frame()->Close();
            } else {
                cpuAtFirstFrame_ = CpuSeconds();
                firstFrame_ = std::chrono::steady_clock::now();
                still_.Bind(wxEVT_TIMER, &BenchApp::OnStill, this);
                still_.StartOnce(kStillSeconds * 1000);
            }
        }
        return more;
    }

private:
    void OnStill(wxTimerEvent&) {
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - firstFrame_).count();
        std::printf("still %ld %.1f\n", ResidentKiB(), 100.0 * (CpuSeconds() - cpuAtFirstFrame_) / wall);
        std::fflush(stdout);
        if (Frame()) Frame()->Close();
    }

    bool stay_;
    bool reported_ = false;
    double cpuAtFirstFrame_ = 0.0;
    std::chrono::steady_clock::time_point firstFrame_;
    wxTimer still_;
};

int RunPlayer(const char* archivePath, bool stay) {
    const std::string archive = std::filesystem::absolute(archivePath).string();
    const std::filesystem::path work =
        std::filesystem::temp_directory_path() / ("vyl-bench-startup-" + std::to_string(getpid()));
    std::filesystem::create_directories(work);
    std::filesystem::current_path(work);
    const char* arguments[] = {"vyloria", archive.c_str()};
    host::CommandLine::Set(2, arguments);
    const int status = RunToolkit(new BenchApp(stay));
    std::filesystem::current_path("/");
    std::filesystem::remove_all(work);
    return status;
}

// ---------------------------------------------------------------- the parent

struct Child {
    std::vector<std::string> lines;
    std::vector<double> lineMs; // start to each line
    int status = -1;

    double GoalMs() const { return lineMs.empty() ? -1.0 : lineMs.back(); }
};

// Starts this program with the arguments and times it to each line of its output.
Child RunChild(const std::string& self, const std::vector<std::string>& arguments) {
    Child child;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return child;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> argv{const_cast<char*>(self.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return child;
    }
    std::FILE* output = fdopen(pipeFds[0], "r");
    char line[256];
    while (output && std::fgets(line, sizeof line, output)) {
        child.lineMs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        child.lines.emplace_back(line, std::strcspn(line, "\n"));
    }
    if (output) std::fclose(output);
    int status = 0;
    waitpid(pid, &status, 0);
    child.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return child;
}

// Resident memory and CPU share of the player after 5 s on the archive's first page.
std::string StayOn(const std::string& self, const std::string& archive) {
    const Child still = RunChild(self, {"--player-still", archive});
    long kib = 0;
    double cpu = 0.0;
    for (const std::string& line : still.lines) {
        if (std::sscanf(line.c_str(), "still %ld %lf", &kib, &cpu) != 2) continue;
        char text[160];
        std::snprintf(text, sizeof text, "resident memory after %d s %.1f MiB, CPU %.1f%% of one core",
                      kStillSeconds, static_cast<double>(kib) / 1024.0, cpu);
        return text;
    }
    return "(the story ended before 5 s)";
}

int RunParent(const std::string& self) {
    const std::string archive = VYL_SAMPLE_ARCHIVE;
    // No sound card is probed: the benches run on the dummy output.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<double> window;
    const auto round = [&](RoundFigures& figures) {
        const Child f = RunChild(self, {"--floor", archive});
        const Child p = RunChild(self, {"--player", archive});
        // The floor writes "done" with its pictures and "window" with its frame; the player "frame".
        if (f.status != 0 || f.lines.size() != 2 || f.lines.front().rfind("done ", 0) != 0 ||
            f.lines.back() != "window" || p.lines.empty() || p.lines.front() != "frame") {
            std::fprintf(stderr, "bench startup: a child failed (floor status %d, player status %d)\n",
                         f.status, p.status);
            return false;
        }
        figures.floor = f.lineMs[1];
        figures.player = p.lineMs.front();
        window.push_back(f.lineMs[1] - f.lineMs[0]);
        return true;
    };
    SettledRatio settled;
    if (!SettleRatio("startup", round, kLimits, settled)) return 1;
    const std::string stillText = "on the sample's first page " + StayOn(self, archive) +
                                  "; on a still page " + StayOn(self, VYL_STILL_ARCHIVE);
    std::printf(
        "bench startup: ratio %.2f (process start to the first presented frame of the sample story "
        "%.1f ms against opening its archive, decoding its first page's pictures and making the window "
        "with its GL context and one empty frame presented %.1f ms, of which the window %.1f ms, median of "
        "%s; %s), target ≤ 2.0\n",
        settled.ratio, settled.player, settled.floor, Median(window), settled.Rounds().c_str(),
        stillText.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--floor") == 0) return RunFloor(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--player") == 0) return RunPlayer(argv[2], false);
    if (argc == 3 && std::strcmp(argv[1], "--player-still") == 0) return RunPlayer(argv[2], true);
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    if (!std::getenv("DISPLAY")) {
        // The player needs a display: a virtual one of its own.
        const char* again[] = {"xvfb-run",   "-a",   "-s", "-screen 0 1280x1024x24 -nolisten tcp",
                               self.c_str(), nullptr};
        execvp("xvfb-run", const_cast<char* const*>(again));
        std::fprintf(stderr, "bench startup: no DISPLAY and no xvfb-run\n");
        return 1;
    }
    return RunParent(self);
}
