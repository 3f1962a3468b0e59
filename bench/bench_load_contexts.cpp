// What loading a game costs a reader when its page runs many threads of the same actions: a
// content archive of the bench's own whose page holds 20,000 threads alike, and a saved game of
// that page whose actions run every one of them, stacked, as players before this one wrote it,
// naming none of its lists; loaded as a script loads it (asked whether it can be loaded, then
// loaded) through the real saved-game provider, against the same game whose contexts name each
// thread, as this player writes it. Both sides change the page, rebuild the scripts and restore
// the same scene and the same lists; what the first adds is finding, for each context, a thread
// of those actions that no context above it runs. Rounds alternate so both sides see the same
// machine state (over the bench's time).
#include <cstdio>
#include <memory>
#include <string>

#include "PageBench.h"
#include "core/qrXML.h"
#include "saves/vylSaveFile.h"
#include "saves/vylWxGameStateProvider.h"
#include "story/gamestate/vylGameStateManager.h"
#include "story/vylActionRunner.h"
#include "story/vylProjectManager.h"

namespace {

constexpr int kThreads = 20'000;
constexpr int kUnnamedSlot = 1;
constexpr int kNamedSlot = 2;
// As the lists write them, which is what a save holds.
const char* const kActions = R"(<Action type="wait" mode="time" time="1000" skip="false"/>)";
const char* const kForever = R"(<Action type="wait" mode="forever" time="0" skip="false"/>)";

// One page, its list waiting for good, with the threads.
std::string Index() {
    std::string threads;
    for (int i = 0; i < kThreads; ++i)
        threads += "<Thread name=\"T" + std::to_string(i) + "\">" + kActions + "</Thread>";
    return R"(<?xml version="1.0" encoding="utf-8"?><Project type="Vyloria Visual Novel" name="Threads">)"
           R"(<Settings canvas-size="800,600"/><Story><Chapter name="One"><Page name="Hall" uid="11">)" +
           std::string(kForever) + threads + "</Page></Chapter></Story><Resources/></Project>";
}

// The page's list at the bottom, then every thread, each started: named as this player names
// them, or not at all.
std::string Contexts(bool named) {
    const std::string list = std::string("<List>") + kActions + "</List>";
    std::string contexts = std::string(R"(<Context index="0")") + (named ? R"( list="page")" : "") +
                           "><CurrentAction/><List>" + kForever + "</List></Context>";
    for (int i = 0; i < kThreads; ++i) {
        contexts += R"(<Context index="0")";
        if (named) contexts += R"( list="thread" thread=")" + std::to_string(i) + "\"";
        contexts += "><CurrentAction/>" + list + "</Context>";
    }
    return contexts;
}

// The game saved in `from`, its actions replaced, as the slot `slot`.
bool WriteWithContexts(vylWxGameStateProvider& provider, int from, int slot, bool named,
                       const std::string& path) {
    const vylGameStateInfo* info = provider.GetStateInfo(from);
    std::unique_ptr<qrXML> index = info ? info->GetDocument() : nullptr;
    if (!index || !index->EnterChild("Actions")) return false;
    qrXML actions;
    if (!actions.Parse("<Actions>" + Contexts(named) + "</Actions>")) return false;
    index->ReplaceWith(actions);
    index->LeaveChild();
    index->WriteInt("slot", slot);
    std::string why;
    if (vylSaveFile::Write(path, *index, "", "", why)) return true;
    std::fprintf(stderr, "bench load_contexts: the save was not written: %s\n", why.c_str());
    return false;
}

// As a script loads a game: asked first, then loaded; true when every thread runs after it.
bool LoadAsAScript(vylApplication& app, vylWxGameStateProvider& provider, int slot) {
    return provider.CanLoad(slot) && app.GetGameStateManager().LoadState(slot) &&
           app.GetStoryPlayer().GetActionRunner()->GetContexts().size() == kThreads + 1u;
}

int Run(const std::string& archive, const std::string& saves) {
    vylApplication app;
    if (!PlayArchive(app, archive, 800, 600, "load_contexts")) return 1;
    auto owned = std::make_unique<vylWxGameStateProvider>();
    vylWxGameStateProvider& provider = *owned;
    app.GetGameStateManager().SetProvider(std::move(owned));
    const int project = vylProjectManager::Instance()->GetProjectId();
    provider.Scan(saves, project);
    app.Tick();
    if (!provider.Save(3, "") ||
        !WriteWithContexts(provider, 3, kUnnamedSlot, false, saves + "Unnamed.sav") ||
        !WriteWithContexts(provider, 3, kNamedSlot, true, saves + "Named.sav")) {
        std::fprintf(stderr, "bench load_contexts: the page could not be saved\n");
        return 1;
    }
    provider.Scan(saves, project);
    bool loaded = true;
    const auto round = [&](RoundFigures& figures) {
        figures.player =
            TimeFrames([&] { loaded = LoadAsAScript(app, provider, kUnnamedSlot) && loaded; }, 1);
        figures.floor = TimeFrames([&] { loaded = LoadAsAScript(app, provider, kNamedSlot) && loaded; }, 1);
        if (!loaded) std::fprintf(stderr, "bench load_contexts: a game did not load with every thread\n");
        return loaded;
    };
    RoundFigures warmUp;
    SettledRatio measured;
    if (!round(warmUp) || !SettleRatio("load_contexts", round, RoundLimits{}, measured)) return 1;
    std::printf("bench load_contexts: ratio %.3f (a saved game running %d threads alike of its page, "
                "naming none of them as older players wrote it, asked whether it can be loaded and "
                "loaded, against the same game naming each thread, %.1f ms vs %.1f ms; %s), target ≤ 1.5\n",
                measured.ratio, kThreads, measured.player, measured.floor, measured.Rounds().c_str());
    return 0;
}

} // namespace

int main() {
    d3d9::EglContextProvider context;
    if (!InstallContext(context, "load_contexts")) return 1;
    int status = 1;
    {
        const BenchFolder folder("load-contexts");
        const std::string archive = folder.File("threads.vyp");
        if (WriteArchive(archive, {{"index.xml", Index(), true}}, "load_contexts") > 0)
            status = Run(archive, folder.File("Save") + "/");
    }
    d3d9::SetContextProvider(nullptr);
    return status;
}
