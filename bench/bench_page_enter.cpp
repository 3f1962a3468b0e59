// What entering a page of many pictures costs a reader: a content archive of the bench's own
// whose second page holds 50 PNG pictures of 1280 x 720 (shown as a grid of small images), read
// as the host reads it, and the page entered through the story player up to its first
// presented frame (the pictures decoded on the player's workers, uploaded on its thread),
// against the same pictures decoded with stb_image and uploaded straight to GL one after
// another on one thread. Each side starts back on the first page with the gallery's textures
// purged, so every entry loads every picture anew and both find the heap as the other left it;
// rounds alternate so both sides see the same machine state (over the bench's time), and each
// finishes its GL work before the clock stops. The workers need cores: the target is for 4 or
// more.
#include <stb_image.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "PageBench.h"
#include "assets/qrPicturePrefetch.h"
#include "core/WorkerPool.h"
#include "core/qrXML.h"
#include "story/vylChapter.h"
#include "story/vylPage.h"

namespace {

constexpr int kCount = 50;
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// A round decodes 100 large pictures.
constexpr RoundLimits kLimits = kLongRounds;

// A picture that compresses like artwork: smooth gradients with some grain.
std::string MakePng(int seed) {
    std::vector<unsigned char> rgba(static_cast<std::size_t>(kWidth) * kHeight * 4);
    unsigned grain = 12345u + static_cast<unsigned>(seed);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            grain = grain * 1103515245u + 12345u;
            const int noise = static_cast<int>((grain >> 16) & 7);
            unsigned char* p = &rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4];
            p[0] = static_cast<unsigned char>((x / 5 + seed * 9 + noise) & 0xFF);
            p[1] = static_cast<unsigned char>((y / 3 + noise) & 0xFF);
            p[2] = static_cast<unsigned char>(((x + y) / 7 + seed) & 0xFF);
            p[3] = 0xFF;
        }
    }
    return EncodePng(kWidth, kHeight, rgba);
}

std::string Name(int index) {
    return "Picture" + std::to_string(index);
}

// The index: a first page that waits, and the gallery, which waits too; the pictures in a grid
// of 10 x 5 on a stage of their size.
std::string Index() {
    std::string images, resources;
    for (int i = 0; i < kCount; ++i) {
        const std::string position = std::to_string(i % 10 * 128) + "," + std::to_string(i / 10 * 144);
        images += "<Image name=\"" + Name(i) + "\" texture=\"" + Name(i) + "\" position=\"" + position +
                  "\" size=\"128,72\"/>";
        resources += "<Texture name=\"" + Name(i) + "\" source=\"images/" + Name(i) + ".png\"/>";
    }
    const std::string wait = R"(<Action type="wait" mode="user" time="0" skip="true"/>)";
    return R"(<?xml version="1.0" encoding="utf-8"?><Project type="Vyloria Visual Novel" name="Gallery">)"
           R"(<Settings canvas-size="1280,720"/><Story><Chapter name="One"><Page name="Start" uid="1">)" +
           wait + R"(</Page><Page name="Gallery" uid="2"><Scene><Layer name="Pictures">)" + images +
           "</Layer></Scene>" + wait + "</Page></Chapter></Story><Resources>" + resources +
           "</Resources></Project>";
}

// The archive's entries: the index and the pictures.
std::vector<vylZipWriter::Entry> Entries(const std::vector<std::string>& pngs) {
    std::vector<vylZipWriter::Entry> entries{{"index.xml", Index(), true}};
    for (int i = 0; i < kCount; ++i)
        entries.push_back({"images/" + Name(i) + ".png", pngs[static_cast<std::size_t>(i)], false});
    return entries;
}

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The gallery entered from the first page, to its first presented frame, its pictures taken from
// the workers.
bool EnterGallery(vylApplication& app, vylPage* gallery, double& ms) {
    const std::size_t taken = qrPicturePrefetch::GetTotals().taken;
    return EnterPage(app, gallery, ms) && qrPicturePrefetch::GetTotals().taken == taken + kCount;
}

// The same pictures decoded and uploaded straight into new GL textures.
bool LoadStraight(const std::vector<std::string>& pngs, double& ms) {
    std::vector<GLuint> textures;
    const auto begin = Clock::now();
    for (const std::string& png : pngs) {
        int width = 0, height = 0, components = 0;
        stbi_uc* pixels =
            stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()), static_cast<int>(png.size()),
                                  &width, &height, &components, 4);
        if (!pixels) return false;
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        stbi_image_free(pixels);
        textures.push_back(texture);
    }
    glFinish();
    ms = Since(begin);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    return true;
}

int Run(const std::string& archive, const std::vector<std::string>& pngs) {
    vylApplication app;
    if (!PlayArchive(app, archive, kWidth, kHeight, "page_enter")) return 1;
    vylChapter* chapter = app.GetStoryManager().GetChapter(0);
    vylPage* start = chapter ? chapter->GetPage(0) : nullptr;
    vylPage* gallery = chapter ? chapter->GetPage(1) : nullptr;
    if (!start || !gallery) {
        std::fprintf(stderr, "bench page_enter: the story has no gallery\n");
        return 1;
    }

    qrPicturePrefetch::ResetTotals();
    // Each side starts on the first page with the other's memory given back to the heap.
    const auto round = [&](RoundFigures& figures) {
        LeavePage(app, start);
        const bool entered = EnterGallery(app, gallery, figures.player);
        LeavePage(app, start);
        if (entered && LoadStraight(pngs, figures.floor)) return true;
        std::fprintf(stderr, "bench page_enter: the gallery did not take its %d pictures from the workers\n",
                     kCount);
        return false;
    };
    RoundFigures warmUp;
    SettledRatio measured;
    if (!round(warmUp) || !SettleRatio("page_enter", round, kLimits, measured)) return 1;
    const qrPicturePrefetch::Totals& totals = qrPicturePrefetch::GetTotals();
    // With fewer cores the workers have little to run on: the player must then only keep up.
    const unsigned cores = WorkerPool::Cores();
    std::printf(
        "bench page_enter: ratio %.3f (a page of %d PNG pictures of %dx%d entered through the story "
        "player to its first presented frame against stb_image + upload on one thread, %.1f ms vs "
        "%.1f ms; %u cores; %zu of the %zu pictures of all rounds decoded by the workers; %s), target ≤ %s\n",
        measured.ratio, kCount, kWidth, kHeight, measured.player, measured.floor, cores, totals.decodedAhead,
        totals.taken, measured.Rounds().c_str(), cores >= 4 ? "0.5" : "1.10");
    return 0;
}

} // namespace

int main() {
    d3d9::EglContextProvider context;
    if (!InstallContext(context, "page_enter")) return 1;
    std::vector<std::string> pngs;
    for (int i = 0; i < kCount; ++i)
        pngs.push_back(MakePng(i));
    int status = 1;
    {
        const BenchFolder folder("page-enter");
        const std::string archive = folder.File("gallery.vyp");
        if (WriteArchive(archive, Entries(pngs), "page_enter") > 0) status = Run(archive, pngs);
    }
    d3d9::SetContextProvider(nullptr);
    return status;
}
