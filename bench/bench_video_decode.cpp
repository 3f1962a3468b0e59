// What playing a video into a texture costs over decoding it alone: a 10-second 1280 x 720
// H.264 clip (made at the start with the ffmpeg command-line tool) runs through a channel's
// media graph without its clock, so frames come as fast as they decode, while this thread (the
// window's) copies each new frame into the texture as the frame loop does. The floor is the
// ffmpeg tool decoding the same clip into its null output (its own "-benchmark" time), which
// hands each decoded picture on as it is: it leaves out the conversion to BGRA on the decoder
// thread and the upload into the texture on the window's, which the player cannot do without.
// Both decode with as many threads as the machine has; rounds of both alternate over the
// bench's time.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchTiming.h"
#include "core/qrDisplaySettings.h"
#include "platform/dshow/FilterGraph.h"
#include "render/qrDirectXDevice.h"
#include "video/qrTextureRenderer.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kRate = 25;
constexpr int kSeconds = 10;
constexpr int kFrames = kRate * kSeconds;
// A round decodes the clip twice.
constexpr RoundLimits kLimits = kLongRounds;

// The command's standard output and error; false when it could not run or failed.
bool RunCommand(const std::string& command, std::string& output) {
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return false;
    char buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    return pclose(pipe) == 0;
}

bool MakeClip(const std::string& path) {
    const std::string source = " -f lavfi -i testsrc2=size=" + std::to_string(kWidth) + "x" +
                               std::to_string(kHeight) + ":rate=" + std::to_string(kRate) +
                               ":duration=" + std::to_string(kSeconds);
    std::string output;
    return RunCommand("ffmpeg -hide_banner -nostdin -loglevel error -y" + source +
                          " -an -c:v libx264 -preset veryfast -pix_fmt yuv420p '" + path + "'",
                      output);
}

// Seconds ffmpeg spent decoding the clip into the null output; negative on failure.
double FloorSeconds(const std::string& path) {
    std::string output;
    if (!RunCommand("ffmpeg -hide_banner -nostdin -nostats -benchmark -i '" + path + "' -f null -", output))
        return -1.0;
    const std::size_t at = output.find("rtime=");
    if (at == std::string::npos) return -1.0;
    return std::strtod(output.c_str() + at + 6, nullptr);
}

struct Round {
    double seconds = -1.0;
    std::uint64_t delivered = 0;
    int copied = 0;
};

// From Run until the last frame is in the texture.
Round GraphSeconds(const std::string& path) {
    Round round;
    auto renderer = std::make_shared<qrTextureRenderer>();
    dshow::FilterGraph graph;
    graph.AddRenderer(renderer);
    if (dshow::Failed(graph.AddSourceFilter(path)) || dshow::Failed(graph.RenderStreams())) {
        std::fprintf(stderr, "bench video_decode: %s\n", graph.GetLastError().c_str());
        return round;
    }
    graph.SetSyncSource(false);
    const auto start = std::chrono::steady_clock::now();
    graph.Run();
    long code = 0, param1 = 0, param2 = 0;
    for (bool complete = false; !complete;) {
        if (renderer->CopyNewestFrame()) ++round.copied;
        complete = graph.GetEvent(&code, &param1, &param2, 0) == dshow::S_OK && code == dshow::EC_COMPLETE;
        if (!complete) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (renderer->CopyNewestFrame()) ++round.copied;
    round.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    renderer->LockFrame();
    round.delivered = renderer->GetFrameSerial();
    renderer->UnlockFrame();
    return round;
}

} // namespace

int main() {
    char folderTemplate[] = "/tmp/bench_video_decode.XXXXXX";
    if (!mkdtemp(folderTemplate)) {
        std::fprintf(stderr, "bench video_decode: no scratch folder\n");
        return 1;
    }
    const std::filesystem::path folder = folderTemplate;
    const std::string clip = (folder / "clip.mp4").string();
    int status = 1;
    d3d9::EglContextProvider provider;
    qrDisplaySettings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    if (!MakeClip(clip)) {
        std::fprintf(stderr, "bench video_decode: the ffmpeg tool could not make the clip\n");
    } else if (InstallContext(provider, "video_decode")) {
        if (qrDirectXDevice::Instance()->Init(nullptr, false, false, false, settings)) {
            std::vector<double> copied;
            const auto round = [&](RoundFigures& figures) {
                const Round played = GraphSeconds(clip);
                figures.player = played.seconds;
                figures.floor = FloorSeconds(clip);
                copied.push_back(played.copied);
                if (played.seconds > 0 && played.delivered == kFrames && figures.floor > 0) return true;
                std::fprintf(stderr, "bench video_decode: a round failed (%llu of %d frames)\n",
                             static_cast<unsigned long long>(played.delivered), kFrames);
                return false;
            };
            SettledRatio measured;
            if (SettleRatio("video_decode", round, kLimits, measured)) {
                std::printf(
                    "bench video_decode: ratio %.3f (%dx%d H.264 decoded, converted to BGRA and copied into "
                    "the texture against ffmpeg -f null, which decodes only, %.0f fps vs %.0f fps; %.0f of "
                    "%d "
                    "frames copied; %s), target ≤ 1.25\n",
                    measured.ratio, kWidth, kHeight, kFrames / measured.player, kFrames / measured.floor,
                    Median(copied), kFrames, measured.Rounds().c_str());
                status = 0;
            }
        } else {
            std::fprintf(stderr, "bench video_decode: no device\n");
        }
        qrDirectXDevice::Destroy();
        d3d9::SetContextProvider(nullptr);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return status;
}
