// What a saved game costs beyond its bytes reaching the disk: saving a slot of the bench's own
// still page (bench/still: the game's state written as the index, the stage drawn offscreen
// twice and encoded, the zip built, written and synced and renamed), against writing and syncing
// a file of the same size.
// Rounds alternate in a scratch folder, as many as the ratio of the two takes to settle. Beside the ratio
// it prints where a save's time goes, each step timed alone as the save does it: the two
// thumbnails drawn in one scene, the two pictures read back and encoded, the zip built, and the
// file written, synced and renamed whole.
#include <fcntl.h>
#include <unistd.h>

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
#include "platform/d3d9/d3dx9.h"
#include "saves/vylSaveFile.h"
#include "saves/vylThumbnailCache.h"
#include "saves/vylWxGameStateProvider.h"
#include "story/vylChapter.h"
#include "story/vylPage.h"
#include "story/vylProjectManager.h"

namespace fs = std::filesystem;

namespace {

// The floor: the same number of bytes written to a new file and synced.
bool WriteAndSync(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    const bool ok =
        ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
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

// The picture of a texture the thumbnail cache drew, read back and encoded as the save does.
bool EncodeTexture(qrTexture& texture, std::string& png) {
    IDirect3DTexture9* device = texture.GetD3DTexture();
    IDirect3DSurface9* level = nullptr;
    if (!device || FAILED(device->GetSurfaceLevel(0, &level))) return false;
    const RECT area{0, 0, texture.GetWidth(), texture.GetHeight()};
    ID3DXBuffer* file = nullptr;
    const HRESULT saved = D3DXSaveSurfaceToFileInMemory(&file, D3DXIFF_PNG, level, nullptr, &area);
    level->Release();
    if (FAILED(saved) || !file) return false;
    png.assign(static_cast<const char*>(file->GetBufferPointer()), file->GetBufferSize());
    file->Release();
    return true;
}

// One round of the steps on the page the story stands on; false when one of them fails.
bool TimeSteps(vylApplication& application, const std::string& indexText, Split& split) {
    vylPage* page = application.GetStoryManager().GetCurrentPage();
    if (!page) return false;
    qrTexture big, small;
    bool ok = true;
    // The pictures go to textures here, so that the encoding step can read them on its own.
    const vylThumbnailCache::Picture pictures[] = {
        {vylWxGameStateProvider::kTextureSize, vylWxGameStateProvider::kTextureSize, nullptr, &big},
        {vylWxGameStateProvider::kListWidth, vylWxGameStateProvider::kListHeight, nullptr, &small}};
    split.render.push_back(TimeFrames(
        [&] {
            ok = vylThumbnailCache::Instance()->RenderPictures(application.GetSceneRoot(),
                                                               &page->GetBackground(), pictures, nullptr) &&
                 ok;
            glFinish();
        },
        1));
    std::string bigPng, smallPng;
    split.encode.push_back(
        TimeFrames([&] { ok = EncodeTexture(big, bigPng) && EncodeTexture(small, smallPng) && ok; }, 1));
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
    SettledRatio measured;
    std::size_t bytes = 0;
    Split split;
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
                bool saved = true;
                figures.player = TimeFrames([&] { saved = provider->Save(1, ""); }, 1);
                const std::string bytesSaved = ReadWhole("Save/Save1.sav");
                bytes = bytesSaved.size();
                bool written = true;
                figures.floor = TimeFrames([&] { written = WriteAndSync("floor.bin", bytesSaved); }, 1);
                std::string why, indexText;
                const auto zip = vylSaveFile::Open("Save/Save1.sav", why);
                return saved && written && zip &&
                       vylSaveFile::ReadEntry(*zip, vylSaveFile::kIndexEntry, indexText, why) &&
                       TimeSteps(application, indexText, split);
            };
            ok = ok && SettleRatio("save", round, RoundLimits{}, measured);
        }
    }
    d3d9::SetContextProvider(nullptr);
    if (!ok) {
        std::fprintf(stderr, "bench save: the still page could not be saved\n");
        return 1;
    }
    std::printf(
        "bench save: ratio %.2f (saving a slot of a still page against writing and syncing a file of "
        "the same size, %zu bytes: %.2f ms vs %.2f ms, %s; of a save: thumbnail render %.2f ms, picture "
        "encoding %.2f ms, zip %.2f ms, write and sync %.2f ms), target ≤ 12\n",
        measured.ratio, bytes, measured.player, measured.floor, measured.Rounds().c_str(),
        Median(split.render), Median(split.encode), Median(split.zip), Median(split.write));
    return 0;
}
