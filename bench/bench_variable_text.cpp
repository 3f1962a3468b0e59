// What a text that shows a game variable many times costs a reader: a page of the bench's own
// whose text names the variable "gold" 20,000 times, played through the story player, where each
// frame the story changes the variable and the text follows it (its values put in again and laid
// out anew in the frame's update, then drawn), against the same page with the values written out,
// given its next words by SetText each frame. Both sides lay out and draw the same 40,000
// characters a frame; what the first adds is following the variable: its subscribers, their
// update every frame, the refresh and the putting in. Rounds alternate so both sides see the same
// machine state (over the bench's time), and each frame finishes its GL work before the clock
// reads it.
#include <cstdio>
#include <string>
#include <vector>

#include "PageBench.h"
#include "script/ASVariant.h"
#include "story/vylChapter.h"
#include "story/vylGameMemoryManager.h"
#include "story/vylObject.h"
#include "story/vylProjectManager.h"
#include "story/vylScene.h"
#include "text/qrTextBase.h"

namespace {

constexpr int kReferences = 20'000;
constexpr int kFrames = 8;

std::string Repeated(const std::string& part) {
    std::string text;
    for (int i = 0; i < kReferences; ++i)
        text += part;
    return text;
}

std::string TextElement(const char* name, const std::string& words) {
    return std::string("<Text name=\"") + name + "\" text=\"" + words +
           R"(" font="DejaVu Sans" font-size="12" position="0,0" size="1280,720" wrap="true"/>)";
}

// Two pages that wait for the reader: one whose text follows "gold", one whose text is written.
std::string Index() {
    const std::string wait = R"(<Action type="wait" mode="user" time="0" skip="true"/>)";
    return R"(<?xml version="1.0" encoding="utf-8"?><Project type="Vyloria Visual Novel" name="Gold">)"
           R"(<Settings canvas-size="1280,720"/><Story><Chapter name="One"><Page name="Follows" uid="1">)"
           R"(<Scene><Layer name="Main">)" +
           TextElement("Shown", Repeated("[$gold] ")) + "</Layer></Scene>" + wait +
           R"(</Page><Page name="Written" uid="2"><Scene><Layer name="Main">)" +
           TextElement("Shown", Repeated("7 ")) + "</Layer></Scene>" + wait +
           "</Page></Chapter></Story><Resources/></Project>";
}

qrTextBase* ShownText(vylApplication& app) {
    vylScene* scene = app.GetStoryManager().GetCurrentScene();
    vylObject* object = scene ? scene->FindObject("Shown") : nullptr;
    return object ? dynamic_cast<qrTextBase*>(object->GetInstance()) : nullptr;
}

int Run(const std::string& archive) {
    vylApplication app;
    if (!PlayArchive(app, archive, 1280, 720, "variable_text")) return 1;
    vylChapter* chapter = app.GetStoryManager().GetChapter(0);
    vylPage* follows = chapter ? chapter->GetPage(0) : nullptr;
    vylPage* written = chapter ? chapter->GetPage(1) : nullptr;
    ASVariant* gold = vylProjectManager::Instance()->GetGameMemory().GetVariable("gold", true);
    if (!follows || !written || !gold) {
        std::fprintf(stderr, "bench variable_text: the story has not its two pages\n");
        return 1;
    }
    const std::string values[2] = {"7", "8"};
    const std::string writtenOut[2] = {Repeated("7 "), Repeated("8 ")};
    bool shown = true;
    const auto round = [&](RoundFigures& figures) {
        gold->SetString(values[0]);
        app.GetStoryPlayer().GotoPage(follows, true);
        app.Render();
        qrTextBase* text = ShownText(app);
        shown = shown && text && text->GetDisplayText() == writtenOut[0];
        figures.player = TimeFrames(
            [&, frame = 0]() mutable {
                gold->SetString(values[++frame % 2]);
                app.Tick();
                glFinish();
            },
            kFrames);
        shown = shown && text && text->GetDisplayText() == writtenOut[kFrames % 2];

        app.GetStoryPlayer().GotoPage(written, true);
        app.Render();
        text = ShownText(app);
        shown = shown && text;
        if (!shown) return false;
        figures.floor = TimeFrames(
            [&, frame = 0]() mutable {
                text->SetText(writtenOut[++frame % 2], true);
                app.Tick();
                glFinish();
            },
            kFrames);
        return true;
    };
    RoundFigures warmUp;
    SettledRatio measured;
    if (!round(warmUp) || !SettleRatio("variable_text", round, RoundLimits{}, measured)) {
        if (!shown) std::fprintf(stderr, "bench variable_text: the text did not show the variable's value\n");
        return 1;
    }
    std::printf(
        "bench variable_text: ratio %.3f (a text naming a game variable %d times, following its change "
        "every frame through the story player, against the same text written out and given its next "
        "words each frame, %.2f ms vs %.2f ms a frame; %s), target ≤ 1.5\n",
        measured.ratio, kReferences, measured.player, measured.floor, measured.Rounds().c_str());
    return 0;
}

} // namespace

int main() {
    d3d9::EglContextProvider context;
    if (!InstallContext(context, "variable_text")) return 1;
    int status = 1;
    {
        const BenchFolder folder("variable-text");
        const std::string archive = folder.File("gold.vyp");
        if (WriteArchive(archive, {{"index.xml", Index(), true}}, "variable_text") > 0) status = Run(archive);
    }
    d3d9::SetContextProvider(nullptr);
    return status;
}
