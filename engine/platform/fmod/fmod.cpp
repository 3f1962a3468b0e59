// The FMOD stand-in over SDL2_mixer. One table of channel slots for the process (SDL_mixer
// has one set of channels); slot i is SDL channel i. The window's thread owns every field
// except the few the audio thread reads or writes, which are atomics:
// - `finished` and the callback: set and called by SDL's channel-finished hook;
// - the two gains: read by the per-channel effect that applies volume, pan and group volume
//   (float precision instead of SDL's 128 volume steps).
// A slot is taken only on the window's thread and only once its previous playback has
// finished, so the audio thread never sees a slot change under a playing sound.
#include "platform/fmod/fmod.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/ContentFile.h"
#include "platform/sdl/SoundOutput.h"

namespace FMOD {

namespace {

struct Slot {
    // Window's thread only.
    Sound* sound = nullptr;
    ChannelGroup* group = nullptr;
    float volume = 1.0f;
    float pan = 0.0f;
    int loops = 0;
    bool paused = false;
    bool started = false; // handed to SDL; until then a paused channel only exists here
    bool active = false;
    // Shared with the audio thread.
    std::atomic<std::uint32_t> generation{0};
    std::atomic<bool> finished{false};
    std::atomic<float> gainLeft{1.0f};
    std::atomic<float> gainRight{1.0f};
    std::atomic<ChannelCallback> callback{nullptr};
    std::atomic<void*> userData{nullptr};
};

std::array<Slot, kMaxChannels> g_slots;
int g_channelCount = 0;
System* g_system = nullptr;

void ApplyGains(int, void* stream, int length, void* userData) {
    const Slot& slot = *static_cast<const Slot*>(userData);
    const float left = slot.gainLeft.load(std::memory_order_relaxed);
    const float right = slot.gainRight.load(std::memory_order_relaxed);
    if (left == 1.0f && right == 1.0f) return;
    auto* samples = static_cast<std::int16_t*>(stream);
    const int count = length / static_cast<int>(sizeof(std::int16_t));
    for (int i = 0; i + 1 < count; i += 2) {
        samples[i] = static_cast<std::int16_t>(std::lrintf(samples[i] * left));
        samples[i + 1] = static_cast<std::int16_t>(std::lrintf(samples[i + 1] * right));
    }
}

} // namespace

// Reaches the private parts of the handle classes for the slot table.
struct Internal {
    // Marks a playback finished and calls its end callback once.
    static void FireEnd(int index) {
        Slot& slot = g_slots[index];
        slot.finished.store(true, std::memory_order_release);
        if (ChannelCallback callback = slot.callback.exchange(nullptr))
            callback(MakeChannel(index), ChannelCallbackType::End, slot.userData.load());
    }

    // SDL_mixer's hook: audio thread, or inside Mix_HaltChannel on the caller's thread.
    static void OnMixChannelFinished(int index) {
        if (index >= 0 && index < kMaxChannels) FireEnd(index);
    }

    static Channel MakeChannel(int index) { return Channel(index, g_slots[index].generation.load()); }

    // The slot a handle names while its playback is alive; null for stale or null handles.
    static Slot* Live(const Channel& channel) {
        if (channel.index_ < 0 || channel.index_ >= g_channelCount) return nullptr;
        Slot& slot = g_slots[channel.index_];
        if (!slot.active || slot.generation.load() != channel.generation_) return nullptr;
        if (slot.finished.load(std::memory_order_acquire)) {
            Reap(slot);
            return nullptr;
        }
        return &slot;
    }

    static void Reap(Slot& slot) {
        slot.active = false;
        slot.sound = nullptr;
        slot.group = nullptr;
    }

    static bool IsLive(int index) { return Live(MakeChannel(index)) != nullptr; }

    static void UpdateGains(Slot& slot) {
        const float gain = slot.volume * (slot.group ? slot.group->volume_ : 1.0f);
        slot.gainLeft.store(gain * std::min(1.0f, 1.0f - slot.pan));
        slot.gainRight.store(gain * std::min(1.0f, 1.0f + slot.pan));
    }

    static Result Start(int index) {
        Slot& slot = g_slots[index];
        Mix_RegisterEffect(index, ApplyGains, nullptr, &slot); // SDL drops effects when a channel ends
        if (Mix_PlayChannel(index, static_cast<Mix_Chunk*>(slot.sound->chunk_), slot.loops) < 0) {
            Mix_UnregisterAllEffects(index);
            FireEnd(index);
            Reap(slot);
            return ERR_CHANNEL_ALLOC;
        }
        slot.started = true;
        return OK;
    }

    static Result ApplyPause(int index) {
        Slot& slot = g_slots[index];
        const bool held = slot.paused || (slot.group && slot.group->paused_);
        if (!slot.started) return held ? OK : Start(index);
        if (held)
            Mix_Pause(index);
        else
            Mix_Resume(index);
        return OK;
    }

    static Result Stop(int index) {
        Slot& slot = g_slots[index];
        if (slot.started)
            Mix_HaltChannel(index); // calls OnMixChannelFinished before it returns
        else
            FireEnd(index);
        Reap(slot);
        return OK;
    }

    template <class Fn>
    static void ForEachLive(Fn fn) {
        for (int i = 0; i < g_channelCount; ++i)
            if (IsLive(i)) fn(i, g_slots[i]);
    }

    static int TakeFreeSlot() {
        for (int i = 0; i < g_channelCount; ++i) {
            Slot& slot = g_slots[i];
            if (slot.active && !slot.finished.load(std::memory_order_acquire)) continue;
            std::uint32_t generation = slot.generation.load() + 1;
            if (generation == 0) generation = 1;
            slot.generation.store(generation);
            slot.finished.store(false);
            slot.callback.store(nullptr);
            slot.userData.store(nullptr);
            slot.active = true;
            slot.started = false;
            return i;
        }
        return -1;
    }
};

const char* ErrorString(Result result) {
    switch (result) {
    case OK:
        return "No errors.";
    case ERR_INITIALIZED:
        return "The system is already initialized.";
    case ERR_UNINITIALIZED:
        return "The system is not initialized.";
    case ERR_INVALID_PARAM:
        return "An invalid parameter was passed to this function.";
    case ERR_INVALID_HANDLE:
        return "The channel has ended or was taken by another sound.";
    case ERR_FILE_NOTFOUND:
        return "File not found.";
    case ERR_FORMAT:
        return "Unsupported file or audio format.";
    case ERR_OUTPUT_INIT:
        return "Error initializing the sound output.";
    case ERR_CHANNEL_ALLOC:
        return "No free channel to play the sound on.";
    case ERR_UNSUPPORTED:
        return "A call was made that is not supported.";
    }
    return "Unknown error.";
}

Result System_Create(System** system) {
    if (!system) return ERR_INVALID_PARAM;
    *system = new System();
    return OK;
}

Result System::init(int maxChannels, unsigned, void*) {
    if (initialised_ || g_system) return ERR_INITIALIZED;
    if (maxChannels <= 0 || maxChannels > kMaxChannels) return ERR_INVALID_PARAM;
    if (!sdl::SoundOutput::Open(nullptr)) return ERR_OUTPUT_INIT;
    Mix_AllocateChannels(maxChannels);
    Mix_ChannelFinished(Internal::OnMixChannelFinished);
    g_channelCount = maxChannels;
    g_system = this;
    initialised_ = true;
    return OK;
}

Result System::release() {
    if (initialised_) {
        Internal::ForEachLive([](int index, Slot&) { Internal::Stop(index); });
        Mix_ChannelFinished(nullptr);
        g_channelCount = 0;
        g_system = nullptr;
        sdl::SoundOutput::Close();
    }
    delete this;
    return OK;
}

Result System::createStream(const char* nameOrData, Mode mode, CreateSoundExInfo* exinfo, Sound** sound) {
    if (!sound || !nameOrData) return ERR_INVALID_PARAM;
    if (!initialised_) return ERR_UNINITIALIZED;
    SDL_RWops* source = nullptr;
    std::vector<std::uint8_t> bytes;
    if (mode & OPENMEMORY) {
        if (!exinfo || exinfo->cbsize != static_cast<int>(sizeof(CreateSoundExInfo)) || exinfo->length == 0)
            return ERR_INVALID_PARAM;
        source =
            SDL_RWFromConstMem(nameOrData, static_cast<int>(std::min<unsigned>(exinfo->length, INT32_MAX)));
    } else {
        // Read whole as a regular file of bounded size: a named pipe or a device never reaches
        // the decoder. The chunk is decoded completely before the bytes go.
        std::string why;
        if (!ReadContentFile(nameOrData, bytes, why)) return ERR_FILE_NOTFOUND;
        source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    }
    if (!source) return ERR_INVALID_PARAM;
    Mix_Chunk* chunk = Mix_LoadWAV_RW(source, 1);
    if (!chunk) return ERR_FORMAT;
    // The mixer hands over its whole conversion buffer, several times the size of the sound it
    // holds (four times for 22 kHz mono); only the sound is kept.
    if (chunk->allocated && chunk->alen > 0) {
        if (auto* fitted = static_cast<Uint8*>(SDL_realloc(chunk->abuf, chunk->alen))) chunk->abuf = fitted;
    }
    Sound* created = new Sound();
    created->chunk_ = chunk;
    created->mode_ = mode;
    *sound = created;
    return OK;
}

Result System::createChannelGroup(const char*, ChannelGroup** group) {
    if (!group) return ERR_INVALID_PARAM;
    *group = new ChannelGroup();
    return OK;
}

Result System::playSound(int channelId, Sound* sound, bool paused, Channel* channel) {
    if (channel) *channel = Channel();
    if (!initialised_) return ERR_UNINITIALIZED;
    if (channelId != CHANNEL_FREE || !sound || !sound->chunk_) return ERR_INVALID_PARAM;
    const int index = Internal::TakeFreeSlot();
    if (index < 0) return ERR_CHANNEL_ALLOC;
    Slot& slot = g_slots[index];
    slot.sound = sound;
    slot.group = nullptr;
    slot.volume = 1.0f;
    slot.pan = 0.0f;
    slot.loops = (sound->mode_ & LOOP_NORMAL) ? -1 : 0;
    slot.paused = paused;
    Internal::UpdateGains(slot);
    const Result result = Internal::ApplyPause(index);
    if (result != OK) return result;
    if (channel) *channel = Internal::MakeChannel(index);
    return OK;
}

Sound::~Sound() {
    Mix_FreeChunk(static_cast<Mix_Chunk*>(chunk_));
}

Result Sound::release() {
    Internal::ForEachLive([this](int index, Slot& slot) {
        if (slot.sound == this) Internal::Stop(index);
    });
    delete this;
    return OK;
}

Result ChannelGroup::setVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    Internal::ForEachLive([this](int, Slot& slot) {
        if (slot.group == this) Internal::UpdateGains(slot);
    });
    return OK;
}

Result ChannelGroup::setPaused(bool paused) {
    paused_ = paused;
    Result result = OK;
    Internal::ForEachLive([this, &result](int index, Slot& slot) {
        if (slot.group == this && Internal::ApplyPause(index) != OK) result = ERR_CHANNEL_ALLOC;
    });
    return result;
}

Result ChannelGroup::stop() {
    Internal::ForEachLive([this](int index, Slot& slot) {
        if (slot.group == this) Internal::Stop(index);
    });
    return OK;
}

Result ChannelGroup::release() {
    Internal::ForEachLive([this](int index, Slot& slot) {
        if (slot.group != this) return;
        slot.group = nullptr;
        Internal::UpdateGains(slot);
        Internal::ApplyPause(index);
    });
    delete this;
    return OK;
}

Result Channel::setVolume(float volume) {
    Slot* slot = Internal::Live(*this);
    if (!slot) return ERR_INVALID_HANDLE;
    slot->volume = std::clamp(volume, 0.0f, 1.0f);
    Internal::UpdateGains(*slot);
    return OK;
}

Result Channel::getVolume(float* volume) const {
    if (!volume) return ERR_INVALID_PARAM;
    const Slot* slot = Internal::Live(*this);
    if (!slot) return ERR_INVALID_HANDLE;
    *volume = slot->volume;
    return OK;
}

Result Channel::setPan(float pan) {
    Slot* slot = Internal::Live(*this);
    if (!slot) return ERR_INVALID_HANDLE;
    slot->pan = std::clamp(pan, -1.0f, 1.0f);
    Internal::UpdateGains(*slot);
    return OK;
}

Result Channel::setLoopCount(int count) {
    Slot* slot = Internal::Live(*this);
    if (!slot) return ERR_INVALID_HANDLE;
    if (count < -1) return ERR_INVALID_PARAM;
    // SDL fixes the loop count when a sound starts.
    if (slot->started) return ERR_UNSUPPORTED;
    slot->loops = (slot->sound->mode_ & LOOP_NORMAL) ? count : 0;
    return OK;
}

Result Channel::setCallback(ChannelCallbackType, ChannelCallback callback, void* userData) {
    Slot* slot = Internal::Live(*this);
    if (!slot) return ERR_INVALID_HANDLE;
    slot->userData.store(userData);
    slot->callback.store(callback);
    return OK;
}

Result Channel::setPaused(bool paused) {
    Slot* slot = Internal::Live(*this);
    if (!slot) return ERR_INVALID_HANDLE;
    slot->paused = paused;
    return Internal::ApplyPause(index_);
}

Result Channel::getPaused(bool* paused) const {
    if (!paused) return ERR_INVALID_PARAM;
    const Slot* slot = Internal::Live(*this);
    if (!slot) return ERR_INVALID_HANDLE;
    *paused = slot->paused;
    return OK;
}

Result Channel::isPlaying(bool* playing) const {
    if (!playing) return ERR_INVALID_PARAM;
    *playing = Internal::Live(*this) != nullptr;
    return *playing ? OK : ERR_INVALID_HANDLE;
}

Result Channel::stop() {
    if (!Internal::Live(*this)) return ERR_INVALID_HANDLE;
    return Internal::Stop(index_);
}

Result Channel::setChannelGroup(ChannelGroup* group) {
    Slot* slot = Internal::Live(*this);
    if (!slot) return ERR_INVALID_HANDLE;
    slot->group = group;
    Internal::UpdateGains(*slot);
    return Internal::ApplyPause(index_);
}

Result Channel::getChannelGroup(ChannelGroup** group) const {
    if (!group) return ERR_INVALID_PARAM;
    const Slot* slot = Internal::Live(*this);
    if (!slot) return ERR_INVALID_HANDLE;
    *group = slot->group;
    return OK;
}

} // namespace FMOD
