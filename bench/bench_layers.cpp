// What saving and loading a game costs a reader on a page of very many layers: a content archive
// of the bench's own with a page of 20,000 layers and one of 2,000, each layer holding one small
// group, saved and loaded through the real saved-game provider as a reader saves and loads (the
// index, the thumbnails, the file; the page put on stage again, its scene, the layers' order and
// cameras restored). The time per layer of the large page against that of the small one: a
// save and a load that grow with the layers' number, not its square, keep it near 1. Rounds
// alternate so both sides see the same machine state (over the bench's time).
#include <cstdio>
#include <memory>
#include <string>

#include "PageBench.h"
#include "saves/vylWxGameStateProvider.h"
#include "story/gamestate/vylGameStateManager.h"
#include "story/vylProjectManager.h"
#include "story/vylScene.h"
#include "story/vylStoryManager.h"

namespace {

constexpr int kFew = 2'000;
constexpr int kMany = 20'000;

// A page of that many layers, alternately named alike (so places among namesakes count), each
// with one small group.
std::string Page(const char* name, int uid, int layers) {
    std::string scene;
    for (int i = 0; i < layers; ++i)
        scene += "<Layer name=\"L" + std::to_string(i % 2 ? i : 0) + "\"><Group name=\"g" +
                 std::to_string(i) + "\" size=\"10,10\" position=\"" + std::to_string(i % 790) +
                 ",10\"/></Layer>";
    return "<Page name=\"" + std::string(name) + "\" uid=\"" + std::to_string(uid) + "\"><Scene>" + scene +
           R"(</Scene><Action type="wait" mode="forever" time="0" skip="false"/></Page>)";
}

std::string Index() {
    return R"(<?xml version="1.0" encoding="utf-8"?><Project type="Vyloria Visual Novel" name="Layers">)"
           R"(<Settings canvas-size="800,600"/><Story><Chapter name="One">)" +
           Page("Few", 11, kFew) + Page("Many", 12, kMany) + "</Chapter></Story><Resources/></Project>";
}

// The page of `uid` put on stage, then saved into `slot` and loaded from it, timed: the time per
// layer in microseconds; negative when the game was not saved or loaded back onto the page.
double SaveAndLoad(vylApplication& app, vylWxGameStateProvider& provider, int uid, int slot, int layers) {
    vylStoryManager& story = app.GetStoryManager();
    vylPage* page = story.ResolveDestination(uid);
    app.GetStoryPlayer().GotoPage(page, false);
    app.Tick();
    bool done = false;
    const double ms = TimeFrames(
        [&] {
            done = provider.Save(slot, "") && app.GetGameStateManager().LoadState(slot) &&
                   story.GetCurrentPage() == page && page->GetScene().GetLayerCount() == unsigned(layers);
        },
        1);
    return done ? ms * 1000.0 / layers : -1.0;
}

int Run(const std::string& archive, const std::string& saves) {
    vylApplication app;
    if (!PlayArchive(app, archive, 800, 600, "layers")) return 1;
    auto owned = std::make_unique<vylWxGameStateProvider>();
    vylWxGameStateProvider& provider = *owned;
    app.GetGameStateManager().SetProvider(std::move(owned));
    provider.Scan(saves, vylProjectManager::Instance()->GetProjectId());
    app.Tick();
    const auto round = [&](RoundFigures& figures) {
        figures.player = SaveAndLoad(app, provider, 12, 2, kMany);
        figures.floor = SaveAndLoad(app, provider, 11, 1, kFew);
        if (figures.player >= 0.0 && figures.floor >= 0.0) return true;
        std::fprintf(stderr, "bench layers: a game was not saved or not loaded back onto its page\n");
        return false;
    };
    RoundFigures warmUp;
    SettledRatio measured;
    if (!round(warmUp) || !SettleRatio("layers", round, kLongRounds, measured)) return 1;
    std::printf("bench layers: ratio %.3f (a game saved and loaded on a page of %d layers against one of "
                "%d, each layer with one object, per layer, %.2f us vs %.2f us; %s), target ≤ 1.3\n",
                measured.ratio, kMany, kFew, measured.player, measured.floor, measured.Rounds().c_str());
    return 0;
}

} // namespace

int main() {
    d3d9::EglContextProvider context;
    if (!InstallContext(context, "layers")) return 1;
    int status = 1;
    {
        const BenchFolder folder("layers");
        const std::string archive = folder.File("layers.vyp");
        if (WriteArchive(archive, {{"index.xml", Index(), true}}, "layers") > 0)
            status = Run(archive, folder.File("Save") + "/");
    }
    d3d9::SetContextProvider(nullptr);
    return status;
}
