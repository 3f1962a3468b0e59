// The shared sound font: a small synthesiser of its own loads it (FluidSynth loads fonts only
// into a synthesiser), and each playback's synthesiser gets a stand-in font that hands out the
// loaded font's presets, so deleting a playback's synthesiser never frees the font itself.
#include "platform/fmod/SoundFont.h"

#include <fluidsynth.h>
#include <sys/stat.h>

#include <cstdlib>
#include <mutex>

namespace FMOD::detail {

namespace {

struct Loaded {
    std::mutex mutex;
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* holder = nullptr;
    fluid_sfont_t* font = nullptr; // owned by the holder
    bool failed = false;
};

Loaded& State() {
    static Loaded loaded;
    return loaded;
}

bool IsFile(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool Load(Loaded& loaded) {
    const std::string path = SoundFont::Path();
    loaded.settings = new_fluid_settings();
    if (!loaded.settings) return false;
    // The holder never plays: one voice and no effects. Nor is the font kept from being paged out.
    fluid_settings_setint(loaded.settings, "synth.lock-memory", 0);
    fluid_settings_setint(loaded.settings, "synth.polyphony", 1);
    fluid_settings_setint(loaded.settings, "synth.reverb.active", 0);
    fluid_settings_setint(loaded.settings, "synth.chorus.active", 0);
    loaded.holder = new_fluid_synth(loaded.settings);
    if (!loaded.holder) return false;
    const int id = fluid_synth_sfload(loaded.holder, path.c_str(), 0);
    loaded.font = id == FLUID_FAILED ? nullptr : fluid_synth_get_sfont_by_id(loaded.holder, id);
    return loaded.font != nullptr;
}

void Free(Loaded& loaded) {
    if (loaded.holder) delete_fluid_synth(loaded.holder);
    if (loaded.settings) delete_fluid_settings(loaded.settings);
    loaded.holder = nullptr;
    loaded.settings = nullptr;
    loaded.font = nullptr;
}

fluid_sfont_t* Shared(fluid_sfont_t* standIn) {
    return static_cast<fluid_sfont_t*>(fluid_sfont_get_data(standIn));
}

const char* StandInName(fluid_sfont_t* standIn) {
    return fluid_sfont_get_name(Shared(standIn));
}

fluid_preset_t* StandInPreset(fluid_sfont_t* standIn, int bank, int program) {
    return fluid_sfont_get_preset(Shared(standIn), bank, program);
}

// Listing the presets would move the shared font's own cursor: a stand-in lists none.
void StandInListStart(fluid_sfont_t*) {}

fluid_preset_t* StandInListNext(fluid_sfont_t*) {
    return nullptr;
}

int StandInFree(fluid_sfont_t* standIn) {
    return delete_fluid_sfont(standIn);
}

} // namespace

std::string SoundFont::Path() {
    if (const char* listed = std::getenv("SDL_SOUNDFONTS")) {
        const std::string list = listed;
        for (std::size_t at = 0; at <= list.size();) {
            const std::size_t end = std::min(list.find_first_of(":;", at), list.size());
            const std::string path = list.substr(at, end - at);
            if (IsFile(path)) return path;
            at = end + 1;
        }
    }
    for (const char* path : {"/usr/share/sounds/sf3/default-GM.sf3", "/usr/share/sounds/sf2/FluidR3_GM.sf2"})
        if (IsFile(path)) return path;
    return {};
}

bool SoundFont::AddTo(_fluid_synth_t* synth) {
    Loaded& loaded = State();
    const std::lock_guard<std::mutex> lock(loaded.mutex);
    if (!loaded.font && !loaded.failed && !Load(loaded)) {
        Free(loaded);
        loaded.failed = true;
    }
    if (!loaded.font) return false;
    fluid_sfont_t* standIn =
        new_fluid_sfont(StandInName, StandInPreset, StandInListStart, StandInListNext, StandInFree);
    if (!standIn) return false;
    fluid_sfont_set_data(standIn, loaded.font);
    if (fluid_synth_add_sfont(synth, standIn) == FLUID_FAILED) {
        delete_fluid_sfont(standIn);
        return false;
    }
    return true;
}

void SoundFont::Unload() {
    Loaded& loaded = State();
    const std::lock_guard<std::mutex> lock(loaded.mutex);
    Free(loaded);
    loaded.failed = false;
}

} // namespace FMOD::detail
