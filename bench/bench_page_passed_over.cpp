// What the pictures a page names but never shows cost a reader as the page is entered: a content
// archive of the bench's own whose gallery names 10,000 pictures of 64 x 64, each 16 kB with the
// metadata every one of them carries and equal up to a last chunk naming it, half of them by
// objects of a kind the player does not know (which the stage leaves out, and whose pictures
// nothing reads), entered through the story player to its first presented frame,
// against a page of the same 5,000 shown pictures alone. Each side starts back on the first page
// with the pictures' textures purged, so every entry loads every picture anew; rounds alternate so
// both sides see the same machine state, over the bench's time.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "PageBench.h"
#include "assets/qrPicturePrefetch.h"
#include "story/vylChapter.h"

namespace {

constexpr int kCount = 10000; // pictures the gallery names, every other one shown
constexpr int kShown = kCount / 2;
constexpr int kSide = 64;
constexpr std::size_t kMetadataBytes = 16 << 10; // in every picture, the same
// Each round enters 15,000 pictures.
constexpr RoundLimits kLimits = kLongRounds;

std::string BigEndian(std::uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

// One picture for all: two colours.
std::string BasePng() {
    std::vector<unsigned char> rgba(static_cast<std::size_t>(kSide) * kSide * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = i % 4 == 3 ? 0xFF : static_cast<unsigned char>(i / 4 % kSide < kSide / 2 ? 0x30 : 0xC0);
    return EncodePng(kSide, kSide, rgba);
}

std::string Chunk(const std::string& type, const std::string& data) {
    const std::string body = type + data;
    return BigEndian(static_cast<std::uint32_t>(data.size())) + body +
           BigEndian(static_cast<std::uint32_t>(
               crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// The base picture with the metadata an exporting tool writes into every picture, and last a
// chunk naming the picture: all of one size, equal up to that chunk.
std::string MakePng(const std::string& base, int index) {
    static const std::string metadata = [] {
        std::string text = "XML:com.adobe.xmp";
        text += '\0';
        text += "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>";
        text.resize(kMetadataBytes, ' '); // the packet's padding
        return Chunk("tEXt", text);
    }();
    std::string title = "Title";
    title += '\0';
    title += BigEndian(static_cast<std::uint32_t>(index));
    const std::size_t end = base.size() - 12; // the IEND chunk
    return base.substr(0, end) + metadata + Chunk("tEXt", title) + base.substr(end);
}

std::string Name(int index) {
    return "Picture" + std::to_string(index);
}

std::string Image(int index, const char* kind) {
    const int shown = index / 2;
    const std::string position =
        std::to_string(shown % 100 * kSide) + "," + std::to_string(shown / 100 * kSide);
    return std::string("<") + kind + " name=\"O" + std::to_string(index) + "\" texture=\"" + Name(index) +
           "\" position=\"" + position + "\"/>";
}

// The index: a first page that waits, the gallery (every other picture named by an object of a
// kind no player knows), and the page of the shown pictures alone; the latter two wait too.
std::string Index() {
    std::string gallery, shown, resources;
    for (int i = 0; i < kCount; ++i) {
        gallery += Image(i, i % 2 == 0 ? "Image" : "Gizmo");
        if (i % 2 == 0) shown += Image(i, "Image");
        resources += "<Texture name=\"" + Name(i) + "\" source=\"images/" + Name(i) + ".png\"/>";
    }
    const std::string wait = R"(<Action type="wait" mode="user" time="0" skip="true"/>)";
    const auto page = [&](const char* name, int uid, const std::string& objects) {
        return std::string("<Page name=\"") + name + "\" uid=\"" + std::to_string(uid) +
               "\"><Scene><Layer name=\"Pictures\">" + objects + "</Layer></Scene>" + wait + "</Page>";
    };
    return R"(<?xml version="1.0" encoding="utf-8"?><Project type="Vyloria Visual Novel" name="Gallery">)"
           R"(<Settings canvas-size="6400,3200"/><Story><Chapter name="One"><Page name="Start" uid="1">)" +
           wait + "</Page>" + page("Gallery", 2, gallery) + page("Shown", 3, shown) +
           "</Chapter></Story><Resources>" + resources + "</Resources></Project>";
}

// The archive's entries: the index and the pictures.
std::vector<vylZipWriter::Entry> Entries() {
    const std::string base = BasePng();
    std::vector<vylZipWriter::Entry> entries{{"index.xml", Index(), true}};
    for (int i = 0; i < kCount; ++i)
        entries.push_back({"images/" + Name(i) + ".png", MakePng(base, i), true});
    return entries;
}

// The page entered from the first page, to its first presented frame, its shown pictures taken
// from the decode-ahead.
bool Enter(vylApplication& app, vylPage* page, double& ms) {
    const std::size_t taken = qrPicturePrefetch::GetTotals().taken;
    return EnterPage(app, page, ms) && qrPicturePrefetch::GetTotals().taken == taken + kShown;
}

int Run(const std::string& archive, std::size_t archiveBytes) {
    vylApplication app;
    if (!PlayArchive(app, archive, 1280, 720, "page_passed_over")) return 1;
    vylChapter* chapter = app.GetStoryManager().GetChapter(0);
    vylPage* start = chapter ? chapter->GetPage(0) : nullptr;
    vylPage* gallery = chapter ? chapter->GetPage(1) : nullptr;
    vylPage* shown = chapter ? chapter->GetPage(2) : nullptr;
    if (!start || !gallery || !shown) {
        std::fprintf(stderr, "bench page_passed_over: the story has not its pages\n");
        return 1;
    }

    const auto round = [&](RoundFigures& figures) {
        LeavePage(app, start);
        const bool entered = Enter(app, gallery, figures.player);
        LeavePage(app, start);
        if (entered && Enter(app, shown, figures.floor)) return true;
        std::fprintf(stderr,
                     "bench page_passed_over: a page did not take its %d pictures from the decode-ahead\n",
                     kShown);
        return false;
    };
    RoundFigures warmUp;
    SettledRatio measured;
    if (!round(warmUp) || !SettleRatio("page_passed_over", round, kLimits, measured)) return 1;
    std::printf(
        "bench page_passed_over: ratio %.3f (a page naming %d pictures of %dx%d, %d of them by objects of "
        "an unknown kind, entered through the story player to its first presented frame against a page "
        "of the %d others alone, %.1f ms vs %.1f ms; archive %.1f MB; %s), target ≤ 2\n",
        measured.ratio, kCount, kSide, kSide, kCount - kShown, kShown, measured.player, measured.floor,
        static_cast<double>(archiveBytes) / 1e6, measured.Rounds().c_str());
    return 0;
}

} // namespace

int main() {
    d3d9::EglContextProvider context;
    if (!InstallContext(context, "page_passed_over")) return 1;
    int status = 1;
    {
        const BenchFolder folder("page-passed-over");
        const std::string archive = folder.File("gallery.vyp");
        const std::size_t bytes = WriteArchive(archive, Entries(), "page_passed_over");
        if (bytes > 0) status = Run(archive, bytes);
    }
    d3d9::SetContextProvider(nullptr);
    return status;
}
