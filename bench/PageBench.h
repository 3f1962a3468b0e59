// What the benchmarks that enter pages of a content archive of their own share: the archive
// written to a folder of the bench's own, the player started on it as the host starts it, and a
// page entered through the story player to its first presented frame, each entry starting back on
// the first page with the pictures the page before loaded purged. Leans on the story application,
// the content loader and the archive writer.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "StoryReceiver.h"
#include "app/vylApplication.h"
#include "archive/vylArchivedAssetProvider.h"
#include "archive/vylContentLoader.h"
#include "archive/vylZipWriter.h"
#include "assets/qrAssetManager.h"
#include "story/vylPage.h"

// A folder in the temporary one for the bench's files, gone with it.
class BenchFolder {
public:
    explicit BenchFolder(const char* bench)
        : path_(std::filesystem::temp_directory_path() /
                ("vyl-bench-" + std::string(bench) + "-" + std::to_string(getpid()))) {
        std::filesystem::create_directories(path_);
    }
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    std::string File(const char* name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Writes the archive; its size, or 0 with a line saying why.
inline std::size_t WriteArchive(const std::string& path, const std::vector<vylZipWriter::Entry>& entries,
                                const char* bench) {
    std::string zip, why;
    if (!vylZipWriter::Build(entries, std::time(nullptr), zip, why)) {
        std::fprintf(stderr, "bench %s: the archive was not made: %s\n", bench, why.c_str());
        return 0;
    }
    std::ofstream out(path, std::ios::binary);
    out.write(zip.data(), static_cast<std::streamsize>(zip.size()));
    return out.flush() ? zip.size() : 0;
}

// The player on a screen of this size, without vertical sync, playing the archive's story from
// its first page; false with a line saying why.
inline bool PlayArchive(vylApplication& app, const std::string& archive, int width, int height,
                        const char* bench) {
    qrDisplaySettings settings;
    settings.width = width;
    settings.height = height;
    settings.vsync = false;
    if (!app.Init(nullptr, settings, false, false)) {
        std::fprintf(stderr, "bench %s: the player did not start\n", bench);
        return false;
    }
    app.SetResolution(width, height);
    auto* provider = new vylArchivedAssetProvider();
    qrAssetManager::Instance()->SetExternalProvider(provider);
    StoryReceiver receiver(app);
    vylContentLoader loader(*provider, receiver);
    if (!loader.LoadFile(archive)) {
        std::fprintf(stderr, "bench %s: the archive did not load\n", bench);
        return false;
    }
    app.FitStageToScreen();
    if (!app.StartPlay()) {
        std::fprintf(stderr, "bench %s: the story did not start\n", bench);
        return false;
    }
    return true;
}

// Back on the first page, the textures the page before loaded deleted: what comes next is new.
inline void LeavePage(vylApplication& app, vylPage* start) {
    app.GetStoryPlayer().GotoPage(start, true);
    app.Render();
    qrAssetManager::Instance()->PurgeUnused();
    glFinish();
}

// The page entered to its first presented frame, its GL work finished; false when the story is
// not on it then.
inline bool EnterPage(vylApplication& app, vylPage* page, double& ms) {
    const auto begin = std::chrono::steady_clock::now();
    app.GetStoryPlayer().GotoPage(page, true);
    app.Render();
    glFinish();
    ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    return app.GetStoryManager().GetCurrentPage() == page;
}
