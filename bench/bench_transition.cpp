// What a page transition costs a frame: the page turn into the second page of the bench's own
// story (bench/transition: the live scene drawn under the turning leaf, whose mesh is rebuilt
// every frame) against the same page's scene drawn alone, each frame a whole render of the story application
// (the turn also advanced), 800 x 600 offscreen through EGL, finished before the clock is read. Every round
// enters the page again (the turn starts over from its snapshots) and starts each side with frames that are
// not timed; rounds alternate so both sides see the same machine state, over the bench's time.
#include <cstdio>
#include <vector>

#include "BenchTiming.h"
#include "app/vylApplication.h"
#include "archive/vylArchive.h"
#include "archive/vylArchivedAssetProvider.h"
#include "assets/qrAssetManager.h"
#include "core/qrXML.h"
#include "story/transitions/vylPageTransitionRenderer.h"
#include "story/vylChapter.h"
#include "story/vylPage.h"
#include "story/vylProjectManager.h"

namespace {

constexpr int kFrames = 10;
constexpr float kFrameTime = 1.0f / 60.0f;

} // namespace

int main() {
    d3d9::EglContextProvider provider;
    if (!InstallContext(provider, "transition")) return 1;
    SettledRatio measured;
    {
        vylApplication app;
        qrDisplaySettings settings;
        settings.width = 800;
        settings.height = 600;
        settings.vsync = false;
        if (!app.Init(nullptr, settings, false, false)) {
            std::fprintf(stderr, "bench transition: no device\n");
            return 1;
        }
        app.SetResolution(800, 600);
        auto* assets = new vylArchivedAssetProvider();
        qrAssetManager::Instance()->SetExternalProvider(assets);
        vylArchive archive;
        if (!assets->LoadArchive(VYL_TRANSITION_ARCHIVE, 0) ||
            !archive.OpenFile(VYL_TRANSITION_ARCHIVE, "index.xml")) {
            std::fprintf(stderr, "bench transition: cannot open %s\n", VYL_TRANSITION_ARCHIVE);
            return 1;
        }
        qrXML& index = archive.GetIndex();
        vylProjectManager::Instance()->Load(&index);
        vylStoryManager& story = app.GetStoryManager();
        if (index.EnterChild("Story")) {
            story.ReadStructure(&index);
            index.LeaveChild();
        }
        vylChapter* chapter = story.GetChapter(0);
        vylPage* arrival = chapter ? chapter->GetPage(0) : nullptr;
        vylPage* path = chapter ? chapter->GetPage(1) : nullptr;
        if (!arrival || !path || path->GetTransitionSettings().GetType() != "turn-right") {
            std::fprintf(stderr, "bench transition: the second page of %s is not entered by a page turn\n",
                         VYL_TRANSITION_ARCHIVE);
            return 1;
        }
        // Long enough that the turn runs through every frame of a round, from flat to past upright.
        path->GetTransitionSettings().SetTime((kFrames + 2) * kFrameTime);
        story.SetCurrentPage(arrival, 0);
        app.FitStageToScreen();
        app.StartPlay();
        vylStoryPlayer& player = app.GetStoryPlayer();
        vylPageTransitionRenderer* transitions = app.GetTransitionRenderer();

        // The story itself stands still (its player is not updated), so the page stays; the
        // turn advances and rebuilds its mesh every frame.
        const auto turnFrame = [&] {
            transitions->Update(kFrameTime);
            app.Render();
            glFinish();
        };
        const auto sceneFrame = [&] {
            app.Render();
            glFinish();
        };
        const auto round = [&](RoundFigures& figures) {
            player.GotoPage(arrival, true);
            player.GotoPage(path, true);
            if (!transitions->IsRunning()) {
                std::fprintf(stderr, "bench transition: the page turn did not start\n");
                return false;
            }
            TimeFrames(turnFrame, 1); // draws both snapshots
            figures.player = TimeFrames(turnFrame, kFrames);
            if (!transitions->IsRunning()) {
                std::fprintf(stderr, "bench transition: the page turn ended early\n");
                return false;
            }
            transitions->StopTransition();
            TimeFrames(sceneFrame, 1);
            figures.floor = TimeFrames(sceneFrame, kFrames);
            return true;
        };
        if (!SettleRatio("transition", round, RoundLimits{}, measured)) return 1;
    }
    std::printf(
        "bench transition: ratio %.3f (a frame of a page turn against its page's scene drawn alone, %.3f ms "
        "vs %.3f ms, %s), target ≤ 1.5\n",
        measured.ratio, measured.player, measured.floor, measured.Rounds().c_str());
    d3d9::SetContextProvider(nullptr);
    return 0;
}
