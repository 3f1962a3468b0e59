// Fuzzes restoring a saved game: the input is a save file's index ("index.xml"), packed into a
// save file as the player writes one, found by the scan of the save folder and loaded into the
// sample story playing from its first page; a game that loads then runs a few frames and is
// saved again, which reads back everything the load restored. Nothing may crash, hang, touch
// freed memory or take the memory, whatever the index holds. A refused load changes nothing,
// so only a game that loaded costs a new start of the story for the next input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "StoryHarness.h"
#include "app/vylApplication.h"
#include "archive/vylZipWriter.h"
#include "core/qrDebug.h"
#include "saves/vylSaveFile.h"
#include "saves/vylWxGameStateProvider.h"
#include "story/gamestate/vylGameStateManager.h"
#include "story/vylProjectManager.h"

namespace {

constexpr const char* kFolder = fuzz::StoryHarness::kSaveFolder;
constexpr int kResaveSlot = 99;

fuzz::StoryHarness* g_harness = nullptr;

// The index as the only entry of a save file, stored rather than deflated (the reader takes
// both); written plainly, since the fuzzer does not need what a save to the reader's disk needs
// (a synced, whole-or-nothing write).
bool WriteSave(const std::string& index) {
    std::string zip, why;
    if (!vylZipWriter::Build({{vylSaveFile::kIndexEntry, index, false}}, 0, zip, why)) return false;
    std::ofstream out(std::string(kFolder) + vylWxGameStateProvider::FileName(1),
                      std::ios::binary | std::ios::trunc);
    out.write(zip.data(), static_cast<std::streamsize>(zip.size()));
    return static_cast<bool>(out);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Every damaged save logs; the log goes nowhere rather than into a file that grows.
    qrDebug::SetFileName("/dev/null");
    g_harness = fuzz::StoryHarness::Get();
    if (!g_harness) return 1;
    std::ifstream sample(VYL_SAMPLE_ARCHIVE, std::ios::binary);
    const std::string archive{std::istreambuf_iterator<char>(sample), std::istreambuf_iterator<char>()};
    if (!g_harness->Load(archive)) {
        std::fprintf(stderr, "SaveFuzzer: the sample story %s does not load\n", VYL_SAMPLE_ARCHIVE);
        return 1;
    }
    std::error_code error;
    std::filesystem::remove_all(kFolder, error);
    std::filesystem::create_directory(kFolder, error);
    return g_harness->Play() ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!WriteSave(std::string(reinterpret_cast<const char*>(data), size))) return 0;
    vylWxGameStateProvider& saves = g_harness->Saves();
    saves.Scan(kFolder, vylProjectManager::Instance()->GetProjectId());
    // The index names its own slot.
    std::vector<int> slots;
    for (const auto& [slot, info] : saves.GetStates())
        slots.push_back(slot);
    vylGameStateManager& games = g_harness->Application().GetGameStateManager();
    bool loaded = false;
    for (const int slot : slots) {
        if (!games.LoadState(slot)) continue;
        loaded = true;
        g_harness->Run(3);
        games.SaveState(kResaveSlot, "");
        // The next input finds only its own save.
        std::error_code error;
        std::filesystem::remove(std::string(kFolder) + vylWxGameStateProvider::FileName(kResaveSlot), error);
    }
    if (loaded) g_harness->Play();
    return 0;
}
