// The sound output over SDL2 + SDL2_mixer. The post-mix hook adds the sources under a mutex
// that RemoveSource also takes, so a removed source is never called afterwards.
#include "platform/sdl/SoundOutput.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "core/qrDebug.h"

namespace sdl {

namespace {

struct OutputState {
    int openCount = 0;
    bool hintOverridden = false;
    std::string fallbackDriver = "dummy";
    std::mutex sourcesMutex;
    std::vector<SoundSource*> sources;
};

OutputState& State() {
    static OutputState state;
    return state;
}

void PostMix(void*, Uint8* stream, int length) {
    OutputState& state = State();
    const std::lock_guard<std::mutex> lock(state.sourcesMutex);
    const int frames = length / static_cast<int>(sizeof(std::int16_t) * SoundOutput::kChannels);
    for (SoundSource* source : state.sources)
        source->MixInto(reinterpret_cast<std::int16_t*>(stream), frames);
}

bool TryOpen(std::string* error) {
    // Audio brings up SDL's event subsystem, which would catch Ctrl+C and SIGTERM to queue a
    // quit event that nothing here reads: the player could then not be stopped by either.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        *error = SDL_GetError();
        return false;
    }
    // No format changes allowed: SDL converts, so every mixing callback sees S16 stereo.
    if (Mix_OpenAudioDevice(SoundOutput::kFrequency, AUDIO_S16SYS, SoundOutput::kChannels, 1024, nullptr,
                            0) != 0) {
        *error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

std::string RequestedDriver() {
    const char* hint = SDL_GetHint(SDL_HINT_AUDIODRIVER);
    return hint ? hint : "";
}

} // namespace

bool SoundOutput::Open(std::string* error) {
    OutputState& state = State();
    if (state.openCount > 0) {
        ++state.openCount;
        return true;
    }
    std::string reason;
    // Decoders that fail to load only narrow the formats that open.
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3 | MIX_INIT_FLAC | MIX_INIT_MOD | MIX_INIT_MID);
    bool opened = TryOpen(&reason);
    if (!opened && RequestedDriver() != state.fallbackDriver) {
        qrDebug::Instance()->Warning("No sound device (%s): using the '%s' audio driver, play is silent",
                                     reason.c_str(), state.fallbackDriver.c_str());
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, state.fallbackDriver.c_str(), SDL_HINT_OVERRIDE);
        state.hintOverridden = true;
        opened = TryOpen(&reason);
    }
    if (!opened) {
        if (state.hintOverridden) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        state.hintOverridden = false;
        Mix_Quit();
        if (error) *error = reason;
        return false;
    }
    Mix_SetPostMix(PostMix, nullptr);
    state.openCount = 1;
    return true;
}

void SoundOutput::Close() {
    OutputState& state = State();
    if (state.openCount == 0 || --state.openCount > 0) return;
    Mix_SetPostMix(nullptr, nullptr);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    Mix_Quit();
    if (state.hintOverridden) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    state.hintOverridden = false;
}

bool SoundOutput::IsOpen() {
    return State().openCount > 0;
}

std::string SoundOutput::DriverName() {
    if (!IsOpen()) return {};
    const char* name = SDL_GetCurrentAudioDriver();
    return name ? name : "";
}

void SoundOutput::AddSource(SoundSource* source) {
    OutputState& state = State();
    const std::lock_guard<std::mutex> lock(state.sourcesMutex);
    if (source && std::find(state.sources.begin(), state.sources.end(), source) == state.sources.end())
        state.sources.push_back(source);
}

void SoundOutput::RemoveSource(SoundSource* source) {
    OutputState& state = State();
    const std::lock_guard<std::mutex> lock(state.sourcesMutex);
    state.sources.erase(std::remove(state.sources.begin(), state.sources.end(), source), state.sources.end());
}

void SoundOutput::SetFallbackDriver(const std::string& name) {
    State().fallbackDriver = name;
}

} // namespace sdl
