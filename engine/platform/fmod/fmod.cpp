// The FMOD stand-in: one table of channel slots for the process, mixed by our own source in
// the sound output (the audio thread adds each sounding channel's frames with its gains), fed
// by one feeder thread that decodes ahead into each playback's ring. The window's thread owns
// every slot field except:
// - `mixing`, the playback the audio thread mixes: changed only under the mixer's mutex, which
//   the audio thread holds for its whole pass, so a detached playback is never touched again;
// - `finished`, the callback and its user data: set and called when the playback ends, on the
//   audio thread or inside stop;
// - the gains and the `held` flag: read by the audio thread as it mixes.
// A slot is taken again only on the window's thread, once its playback is detached and closed.
#include "platform/fmod/fmod.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>

#include "core/StringUtils.h"
#include "platform/fmod/MidiSynth.h"
#include "platform/fmod/SoundOrigin.h"
#include "platform/fmod/StreamFeeder.h"
#include "platform/fmod/StreamVoice.h"
#include "platform/sdl/SoundOutput.h"

namespace FMOD {

namespace {

struct Slot {
    // Window's thread only.
    Sound* sound = nullptr;
    ChannelGroup* group = nullptr;
    std::shared_ptr<detail::StreamVoice> voice;
    float volume = 1.0f;
    float pan = 0.0f;
    int loops = 0;
    bool paused = false;
    bool started = false;   // unpaused once: decoding and mixing run
    bool quickStart = true; // the first block is decoded here as it starts (not a MIDI's)
    bool active = false;
    // Shared with the audio thread.
    std::atomic<std::uint32_t> generation{0};
    detail::StreamVoice* mixing = nullptr; // under the mixer's mutex
    std::atomic<bool> finished{false};
    std::atomic<bool> held{false};
    std::atomic<float> gainLeft{1.0f};
    std::atomic<float> gainRight{1.0f};
    std::atomic<ChannelCallback> callback{nullptr};
    std::atomic<void*> userData{nullptr};
};

// Clamped into low..high, NaN as 0: std::clamp lets NaN through, and the mixer would make full
// scale of it.
float Level(float value, float low, float high) {
    return std::clamp(NumberOrZero(value), low, high);
}

std::array<Slot, kMaxChannels> g_slots;
int g_channelCount = 0;
System* g_system = nullptr;

class ChannelMixer;
std::unique_ptr<ChannelMixer> g_mixer;
std::unique_ptr<detail::StreamFeeder> g_feeder;

} // namespace

// Reaches the private parts of the handle classes for the slot table.
struct Internal {
    // Marks a playback finished and calls its end callback, once whatever the thread.
    static void FireEnd(int index) {
        Slot& slot = g_slots[index];
        if (slot.finished.exchange(true)) return;
        if (ChannelCallback callback = slot.callback.exchange(nullptr))
            callback(MakeChannel(index), ChannelCallbackType::End, slot.userData.load());
    }

    static Channel MakeChannel(int index) { return Channel(index, g_slots[index].generation.load()); }

    // The slot a handle names while its playback is alive; null for stale or null handles.
    static Slot* Live(const Channel& channel) {
        if (channel.index_ < 0 || channel.index_ >= g_channelCount) return nullptr;
        Slot& slot = g_slots[channel.index_];
        if (!slot.active || slot.generation.load() != channel.generation_) return nullptr;
        if (slot.finished.load(std::memory_order_acquire)) {
            Reap(channel.index_);
            return nullptr;
        }
        return &slot;
    }

    static void Detach(Slot& slot);

    // Frees what an ended playback holds, so the slot can be taken again.
    static void Reap(int index) {
        Slot& slot = g_slots[index];
        Detach(slot);
        if (slot.voice) {
            if (g_feeder) g_feeder->Remove(slot.voice.get());
            slot.voice->Close();
            slot.voice.reset();
        }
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

    static Result Start(int index);

    static Result ApplyPause(int index) {
        Slot& slot = g_slots[index];
        const bool held = slot.paused || (slot.group && slot.group->paused_);
        slot.held.store(held);
        return slot.started || held ? OK : Start(index);
    }

    static Result Stop(int index) {
        Detach(g_slots[index]);
        FireEnd(index);
        Reap(index);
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
            if (slot.active) Reap(i);
            std::uint32_t generation = slot.generation.load() + 1;
            if (generation == 0) generation = 1;
            slot.generation.store(generation);
            slot.finished.store(false);
            slot.held.store(true);
            slot.callback.store(nullptr);
            slot.userData.store(nullptr);
            slot.active = true;
            slot.started = false;
            return i;
        }
        return -1;
    }

    static detail::SoundOrigin* Origin(Sound* sound) { return sound->origin_.get(); }
    static Mode ModeOf(const Sound* sound) { return sound->mode_; }
};

namespace {

// Our channels' part of every mixer pass, on the audio thread.
class ChannelMixer : public sdl::SoundSource {
public:
    void MixInto(std::int16_t* samples, int frames) override {
        const std::lock_guard<std::mutex> lock(mutex_);
        for (int index = 0; index < g_channelCount; ++index) {
            Slot& slot = g_slots[index];
            detail::StreamVoice* voice = slot.mixing;
            if (!voice || slot.held.load(std::memory_order_relaxed)) continue;
            const float left = slot.gainLeft.load(std::memory_order_relaxed);
            const float right = slot.gainRight.load(std::memory_order_relaxed);
            bool ended = false;
            for (int done = 0; done < frames && !ended;) {
                const int want = std::min(frames - done, kChunkFrames);
                const int got = voice->Take(chunk_, want, ended);
                Add(samples + static_cast<std::ptrdiff_t>(done) * 2, got, left, right);
                done += got;
                if (got < want) break; // the end, or the feeder is behind: silence until it catches up
            }
            if (ended) {
                slot.mixing = nullptr;
                Internal::FireEnd(index);
            } else if (voice->Hungry()) {
                g_feeder->Poke();
            }
        }
    }

    // Hands a playback to the audio thread, or takes it back (null): once this returns the audio
    // thread no longer touches the one taken back.
    void SetMixing(Slot& slot, detail::StreamVoice* voice) {
        const std::lock_guard<std::mutex> lock(mutex_);
        slot.mixing = voice;
    }

private:
    static constexpr int kChunkFrames = 512;

    void Add(std::int16_t* out, int frames, float left, float right) {
        for (int i = 0; i < frames; ++i) {
            const long mixedLeft = out[i * 2] + std::lrintf(chunk_[i * 2] * left);
            const long mixedRight = out[i * 2 + 1] + std::lrintf(chunk_[i * 2 + 1] * right);
            out[i * 2] = static_cast<std::int16_t>(std::clamp(mixedLeft, -32768L, 32767L));
            out[i * 2 + 1] = static_cast<std::int16_t>(std::clamp(mixedRight, -32768L, 32767L));
        }
    }

    std::mutex mutex_;
    std::int16_t chunk_[kChunkFrames * 2] = {};
};

} // namespace

void Internal::Detach(Slot& slot) {
    if (g_mixer) g_mixer->SetMixing(slot, nullptr);
}

// The first unpause: the loop count is final, so the ring gets its first block here (the mixer's
// next pass has something to play) and the feeder the rest; a decoder slow to start gets its
// first block from the thread that makes it ready.
Result Internal::Start(int index) {
    Slot& slot = g_slots[index];
    slot.started = true;
    slot.voice->SetLoops(slot.loops);
    if (slot.quickStart) slot.voice->Fill(detail::StreamVoice::kBlockFrames);
    g_mixer->SetMixing(slot, slot.voice.get());
    g_feeder->Add(slot.voice);
    return OK;
}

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
    case ERR_FILE_EOF:
        return "End of file unexpectedly reached while trying to read essential data (truncated?).";
    case ERR_MEMORY:
        return "Not enough memory or resources.";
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
    g_channelCount = maxChannels;
    g_feeder = std::make_unique<detail::StreamFeeder>();
    g_mixer = std::make_unique<ChannelMixer>();
    sdl::SoundOutput::AddSource(g_mixer.get());
    g_system = this;
    initialised_ = true;
    return OK;
}

Result System::release() {
    if (initialised_) {
        Internal::ForEachLive([](int index, Slot&) { Internal::Stop(index); });
        sdl::SoundOutput::RemoveSource(g_mixer.get());
        g_mixer.reset();
        g_feeder.reset();
        detail::MidiSynth::Shutdown();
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
    Result result = OK;
    std::unique_ptr<detail::SoundOrigin> origin;
    if (mode & OPENMEMORY) {
        if (!exinfo || exinfo->cbsize != static_cast<int>(sizeof(CreateSoundExInfo)) || exinfo->length == 0)
            return ERR_INVALID_PARAM;
        origin = detail::SoundOrigin::OpenMemory(reinterpret_cast<const std::uint8_t*>(nameOrData),
                                                 exinfo->length, result);
    } else {
        origin = detail::SoundOrigin::OpenFile(nameOrData, result);
    }
    if (!origin) return result;
    Sound* created = new Sound();
    created->origin_ = std::move(origin);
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
    if (channelId != CHANNEL_FREE || !sound || !Internal::Origin(sound)) return ERR_INVALID_PARAM;
    Result result = OK;
    std::unique_ptr<detail::SoundDecoder> decoder = Internal::Origin(sound)->NewDecoder(result);
    if (!decoder) return result;
    const int index = Internal::TakeFreeSlot();
    if (index < 0) return ERR_CHANNEL_ALLOC;
    Slot& slot = g_slots[index];
    slot.sound = sound;
    slot.group = nullptr;
    slot.quickStart = decoder->QuickToStart();
    slot.voice = std::make_shared<detail::StreamVoice>(std::move(decoder));
    slot.volume = 1.0f;
    slot.pan = 0.0f;
    slot.loops = (Internal::ModeOf(sound) & LOOP_NORMAL) ? -1 : 0;
    slot.paused = paused;
    Internal::UpdateGains(slot);
    result = Internal::ApplyPause(index);
    if (result != OK) return result;
    if (channel) *channel = Internal::MakeChannel(index);
    return OK;
}

Sound::Sound() = default;

Sound::~Sound() = default;

Result Sound::release() {
    Internal::ForEachLive([this](int index, Slot& slot) {
        if (slot.sound == this) Internal::Stop(index);
    });
    delete this;
    return OK;
}

Result ChannelGroup::setVolume(float volume) {
    volume_ = Level(volume, 0.0f, 1.0f);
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
    slot->volume = Level(volume, 0.0f, 1.0f);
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
    slot->pan = Level(pan, -1.0f, 1.0f);
    Internal::UpdateGains(*slot);
    return OK;
}

Result Channel::setLoopCount(int count) {
    Slot* slot = Internal::Live(*this);
    if (!slot) return ERR_INVALID_HANDLE;
    if (count < -1) return ERR_INVALID_PARAM;
    // The decoder is told its loops when the sound starts.
    if (slot->started) return ERR_UNSUPPORTED;
    slot->loops = (Internal::ModeOf(slot->sound) & LOOP_NORMAL) ? count : 0;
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
