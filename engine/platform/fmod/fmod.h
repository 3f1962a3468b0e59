// Our stand-in for the FMOD Ex calls the audio back-end makes, mixed into the shared sound output
// (sdl::SoundOutput). Shaped like FMOD: a system opens the output; sounds come from files or
// memory; each playback is a channel with volume, pan, loop count, pause, stop and an end
// callback; channels may join a channel group whose volume multiplies theirs and whose pause
// holds them. What callers can rely on beyond the shape:
// - A sound streams: each playback decodes as it plays, a fraction of a second ahead of the
//   mixer (FFmpeg for every format it reads; FluidSynth synthesises MIDI). createStream decodes
//   the first samples (a MIDI file is walked to its end instead), so a sound that cannot be
//   decoded is refused then. A sound from memory reads its block while it exists: the block
//   must outlive it.
// - A channel is a small handle that carries a generation. Channel numbers are reused, so a
//   handle whose sound ended or was stopped is stale: every call on it returns
//   ERR_INVALID_HANDLE and can never reach the sound that took its number.
// - The end callback fires once per playback, when the sound ends, is stopped or its sound
//   released. It runs on the audio thread (or inside stop, on the caller's thread) with the
//   mixer locked, so it must only set flags.
// - Sounds and channel groups stay usable after the system is released: calls on them then
//   act on nothing, so owners may release them in any order.
// All calls except the end callback are made on one thread, the window's.
#pragma once

#include <cstdint>
#include <memory>

namespace FMOD {

namespace detail {
class SoundOrigin;
} // namespace detail

enum Result {
    OK = 0,
    ERR_INITIALIZED,
    ERR_UNINITIALIZED,
    ERR_INVALID_PARAM,
    ERR_INVALID_HANDLE,
    ERR_FILE_NOTFOUND,
    ERR_FORMAT,
    ERR_FILE_EOF,
    ERR_MEMORY,
    ERR_OUTPUT_INIT,
    ERR_CHANNEL_ALLOC,
    ERR_UNSUPPORTED,
};

// The text of a result, for log lines.
const char* ErrorString(Result result);

using Mode = unsigned;
constexpr Mode LOOP_OFF = 0x1;
constexpr Mode LOOP_NORMAL = 0x2; // the sound may loop; a new channel loops forever until told a count
constexpr Mode HARDWARE = 0x20;   // accepted and ignored: the stand-in mixes in software
constexpr Mode OPENMEMORY = 0x800;

constexpr int CHANNEL_FREE = -1;
constexpr int kMaxChannels = 1024;

enum class ChannelCallbackType { End };

// For sounds from memory: cbsize is the record's own size, length the block's size in bytes.
struct CreateSoundExInfo {
    int cbsize = 0;
    unsigned length = 0;
};

class System;
class Sound;
class ChannelGroup;
class Channel;

using ChannelCallback = Result (*)(Channel channel, ChannelCallbackType type, void* userData);

Result System_Create(System** system);

class System {
public:
    // Opens the sound output with room for `maxChannels` sounds at once. Only one system
    // may be initialised at a time.
    Result init(int maxChannels, unsigned flags, void* extraDriverData);
    // Stops every channel, closes the output and deletes the system.
    Result release();
    Result createStream(const char* nameOrData, Mode mode, CreateSoundExInfo* exinfo, Sound** sound);
    Result createChannelGroup(const char* name, ChannelGroup** group);
    // Only CHANNEL_FREE is supported: the lowest free channel number is taken. The playback's
    // decoder is opened here; it starts decoding when the channel is first unpaused.
    Result playSound(int channelId, Sound* sound, bool paused, Channel* channel);

private:
    friend Result System_Create(System**);
    System() = default;
    ~System() = default;
    bool initialised_ = false;
};

class Sound {
public:
    // Stops the channels that play this sound, then frees it.
    Result release();

private:
    friend class System;
    friend class Channel;
    friend struct Internal;
    Sound();
    ~Sound();
    std::unique_ptr<detail::SoundOrigin> origin_;
    Mode mode_ = 0;
};

class ChannelGroup {
public:
    Result setVolume(float volume); // clamped to 0..1; NaN counts as 0
    Result setPaused(bool paused);
    // Stops every channel of the group.
    Result stop();
    // Channels of the group go back to no group; the group is deleted.
    Result release();

private:
    friend class System;
    friend struct Internal;
    ChannelGroup() = default;
    float volume_ = 1.0f;
    bool paused_ = false;
};

class Channel {
public:
    Channel() = default;
    // False for the null handle (never played); a stale handle is still non-null.
    explicit operator bool() const { return generation_ != 0; }
    bool operator==(const Channel& other) const = default;

    Result setVolume(float volume); // clamped to 0..1; NaN counts as 0 (so does a pan's)
    Result getVolume(float* volume) const;
    Result setPan(float pan);       // -1 left .. 1 right, clamped; full volume on both sides at 0
    Result setLoopCount(int count); // -1 forever, 0 once, n: n+1 times; only before it sounds
    Result setCallback(ChannelCallbackType type, ChannelCallback callback, void* userData);
    Result setPaused(bool paused);
    Result getPaused(bool* paused) const;  // the channel's own flag, whatever its group's
    Result isPlaying(bool* playing) const; // a paused channel is playing
    Result stop();
    Result setChannelGroup(ChannelGroup* group); // null: no group
    Result getChannelGroup(ChannelGroup** group) const;
    int getIndex() const { return index_; }

private:
    friend struct Internal;
    Channel(int index, std::uint32_t generation) : index_(index), generation_(generation) {}
    int index_ = -1;
    std::uint32_t generation_ = 0;
};

} // namespace FMOD
