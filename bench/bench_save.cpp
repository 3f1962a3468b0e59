// What a saved game costs beyond its bytes reaching the disk: saving a slot of the bench's own
// still page (bench/still: the game's state written as the index, the stage drawn offscreen
// once and its two pictures encoded, the zip built, written and synced and renamed), against
// writing a file of the same size as every save must write it, whole or not at all: a new file
// written and synced, renamed over the old one, its folder synced (the line gives the renaming
// and the folder's sync their own figure).
// Rounds of both sides in a scratch folder, over the bench's time (the median of
// the rounds' ratios, and how many rounds it took, are in the line). Beside the ratio it prints
// where a save's time goes, each step timed alone as the save does it: the stage drawn once into
// the large thumbnail; that picture read back once, then encoded while a second thread reduces
// it into the small one and encodes that; the zip built; and the file written whole.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "StoryReceiver.h"
#include "app/vylApplication.h"
#include "archive/vylArchivedAssetProvider.h"
#include "archive/vylContentLoader.h"
#include "archive/vylZipWriter.h"
#include "assets/qrAssetManager.h"
#include "assets/qrTexture.h"
#include "core/WholeFile.h"
#include "core/qrXML.h"
#include "saves/vylSaveFile.h"
#include "saves/vylThumbnailCache.h"
#include "saves/vylWxGameStateProvider.h"
#include "story/vylChapter.h"
#include "story/vylPage.h"
#include "story/vylProjectManager.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The floor: the same number of bytes written to a new file and synced, then the file renamed
// over the old one and the folder synced, so that the file on disk is either the old one or the
// new one whole. `replaceMs` is the renaming and the folder's sync alone.
bool WriteWhole(const std::string& path, const std::string& bytes, double& replaceMs) {
    const std::string part = path + ".part";
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok =
        ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    const auto replacing = Clock::now();
    ok = ok && ::rename(part.c_str(), path.c_str()) == 0;
    const int folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ok = ok && folder >= 0 && ::fsync(folder) == 0;
    if (folder >= 0) ::close(folder);
    replaceMs = MsSince(replacing);
    return ok;
}

std::string ReadWhole(const std::string& path) {
    std::string data;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char chunk[65536];
        std::size_t got = 0;
        while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
            data.append(chunk, got);
        std::fclose(file);
    }
    return data;
}

// A scratch folder as the working folder, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder() {
        char pattern[] = "/tmp/bench_save.XXXXXX";
        if (::mkdtemp(pattern)) path_ = pattern;
        previous_ = fs::current_path();
        if (!path_.empty()) fs::current_path(path_);
    }
    ~ScratchFolder() {
        fs::current_path(previous_);
        std::error_code error;
        if (!path_.empty()) fs::remove_all(path_, error);
    }
    bool Ok() const { return !path_.empty(); }

private:
    std::string path_;
    fs::path previous_;
};

// The steps of a save, each timed alone (milliseconds, medians over the rounds).
struct Split {
    std::vector<double> render, encode, zip, write;
};

// One round of the steps on the page the story stands on; false when one of them fails.
bool TimeSteps(vylApplication& application, const std::string& indexText, Split& split) {
    vylPage* page = application.GetStoryManager().GetCurrentPage();
    if (!page) return false;
    qrTexture big;
    bool ok = true;
    // The picture goes to a texture here, so that the encoding step can read it on its own.
    vylThumbnailCache* cache = vylThumbnailCache::Instance();
    split.render.push_back(TimeFrames(
        [&] {
            ok = cache->Render(application.GetSceneRoot(), &page->GetBackground(), -1,
                               vylWxGameStateProvider::kTextureSize, vylWxGameStateProvider::kTextureSize,
                               nullptr, &big, nullptr) &&
                 ok;
            glFinish();
        },
        1));
    std::string bigPng, smallPng;
    split.encode.push_back(TimeFrames(
        [&] {
            ok = cache->EncodeWithReduced(big, vylWxGameStateProvider::kListWidth,
                                          vylWxGameStateProvider::kListHeight, bigPng, smallPng) &&
                 ok;
        },
        1));
    std::string zip, why;
    split.zip.push_back(TimeFrames(
        [&] {
            const std::vector<vylZipWriter::Entry> entries = {{vylSaveFile::kIndexEntry, indexText, true},
                                                              {vylSaveFile::kTextureEntry, bigPng, false},
                                                              {vylSaveFile::kListEntry, smallPng, false}};
            ok = vylZipWriter::Build(entries, std::time(nullptr), zip, why) && ok;
        },
        1));
    split.write.push_back(
        TimeFrames([&] { ok = WriteWholeFile("Save/Steps.sav", zip.data(), zip.size(), why) && ok; }, 1));
    return ok;
}

} // namespace

int main() {
    const std::string archive = fs::absolute(VYL_STILL_ARCHIVE).string();
    ScratchFolder scratch;
    d3d9::EglContextProvider context;
    if (!scratch.Ok()) {
        std::fprintf(stderr, "bench save: no scratch folder in /tmp\n");
        return 1;
    }
    if (!InstallContext(context, "save")) return 1;
    bool ok = false;
    SettledRatio settled;
    std::size_t bytes = 0;
    Split split;
    std::vector<double> replacing; // the floor's renaming and folder sync
    {
        vylApplication application;
        qrDisplaySettings settings;
        if (application.Init(nullptr, settings, false, false)) {
            application.SetResolution(800, 600);
            auto* assets = new vylArchivedAssetProvider();
            qrAssetManager::Instance()->SetExternalProvider(assets);
            StoryReceiver receiver(application);
            ok = vylContentLoader(*assets, receiver).LoadFile(archive);
            application.FitStageToScreen();
            auto owned = std::make_unique<vylWxGameStateProvider>();
            vylWxGameStateProvider* provider = owned.get();
            application.GetGameStateManager().SetProvider(std::move(owned));
            provider->Scan("Save/", vylProjectManager::Instance()->GetProjectId());
            ok = ok && application.StartPlay() && provider->Save(1, ""); // warm-up
            const auto round = [&](RoundFigures& figures) {
                figures.player = TimeFrames([&] { ok = provider->Save(1, "") && ok; }, 1);
                const std::string saved = ReadWhole("Save/Save1.sav");
                bytes = saved.size();
                double replaceMs = 0.0;
                figures.floor = TimeFrames([&] { ok = WriteWhole("floor.bin", saved, replaceMs) && ok; }, 1);
                replacing.push_back(replaceMs);
                std::string why;
                const auto zip = vylSaveFile::Open("Save/Save1.sav", why);
                std::string indexText;
                ok = ok && zip && vylSaveFile::ReadEntry(*zip, vylSaveFile::kIndexEntry, indexText, why) &&
                     TimeSteps(application, indexText, split);
                return ok;
            };
            ok = ok && SettleRatio("save", round, RoundLimits{}, settled);
        }
    }
    d3d9::SetContextProvider(nullptr);
    if (!ok) {
        std::fprintf(stderr, "bench save: the still page could not be saved\n");
        return 1;
    }
    std::printf(
        "bench save: ratio %.2f (saving a slot of a still page against writing a file of the same "
        "size whole, %zu bytes: %.2f ms vs %.2f ms, of which renaming it over the old one and syncing "
        "the folder %.2f ms, median of %s; of a save: thumbnail render %.2f ms, picture encoding "
        "%.2f ms, zip %.2f ms, write whole %.2f ms), target ≤ 12\n",
        settled.ratio, bytes, settled.player, settled.floor, Median(replacing), settled.Rounds().c_str(),
        Median(split.render), Median(split.encode), Median(split.zip), Median(split.write));
    return 0;
}
