// MIDI through SDL2_mixer, rendered whole when loaded, after a walk over the file that bounds
// what the rendering may cost.
#include "platform/fmod/MidiSound.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cstring>

#include "core/ContentFile.h"
#include "platform/sdl/SoundOutput.h"

namespace FMOD::detail {

namespace {

constexpr double kMaxSeconds = static_cast<double>(kMaxContentFileSize) /
                               (sdl::SoundOutput::kFrequency * sdl::SoundOutput::kChannels * 2);
// FluidSynth lets the last notes ring out after the last event.
constexpr double kReleaseSeconds = 10.0;
// The tempo a file plays at until it sets one: 120 beats a minute.
constexpr std::uint32_t kDefaultTempo = 500000;

// Reads a standard MIDI file's chunks and events without playing them.
class MidiWalker {
public:
    MidiWalker(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    // The longest the file can play, in seconds; negative when the file is not whole.
    double LongestSeconds() {
        std::uint32_t length = 0, format = 0, tracks = 0, division = 0;
        if (size_ < 14 || std::memcmp(data_, "MThd", 4) != 0) return -1.0;
        at_ = 4;
        Be(4, length);
        if (length < 6 || length > size_ - at_) return -1.0;
        const std::size_t headerEnd = at_ + length;
        Be(2, format);
        Be(2, tracks);
        Be(2, division);
        at_ = headerEnd;
        if (format > 2 || tracks == 0 || division == 0) return -1.0;
        std::uint64_t longestTicks = 0;
        for (std::uint32_t found = 0; found < tracks;) {
            if (size_ - at_ < 8) return -1.0;
            const bool isTrack = std::memcmp(data_ + at_, "MTrk", 4) == 0;
            at_ += 4;
            std::uint32_t chunk = 0;
            Be(4, chunk);
            if (chunk > size_ - at_) return -1.0;
            const std::size_t end = at_ + chunk;
            if (isTrack) { // other chunks are skipped
                std::uint64_t ticks = 0;
                if (!WalkTrack(end, ticks)) return -1.0;
                // Tracks sound together, except in a file of independent sequences (format 2).
                longestTicks = format == 2 ? longestTicks + ticks : std::max(longestTicks, ticks);
                ++found;
            }
            at_ = end;
        }
        if (division & 0x8000) {
            // Frames a second (as a negative byte) times ticks a frame.
            const int framesPerSecond = -static_cast<std::int8_t>(division >> 8);
            const int ticksPerFrame = static_cast<int>(division & 0xFF);
            if (framesPerSecond <= 0 || ticksPerFrame == 0) return -1.0;
            return static_cast<double>(longestTicks) / (framesPerSecond * ticksPerFrame);
        }
        return static_cast<double>(longestTicks) * slowestTempo_ / 1e6 / division;
    }

private:
    bool Be(int bytes, std::uint32_t& value) {
        if (size_ - at_ < static_cast<std::size_t>(bytes)) return false;
        value = 0;
        for (int i = 0; i < bytes; ++i)
            value = (value << 8) | data_[at_++];
        return true;
    }

    bool Number(std::size_t end, std::uint32_t& value) {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            if (at_ >= end) return false;
            const std::uint8_t byte = data_[at_++];
            value = (value << 7) | (byte & 0x7F);
            if (!(byte & 0x80)) return true;
        }
        return false;
    }

    bool Skip(std::size_t end, std::uint32_t count) {
        if (count > end - at_) return false;
        at_ += count;
        return true;
    }

    // Adds up the track's delta times to its end; false for an event cut short or unknown.
    bool WalkTrack(std::size_t end, std::uint64_t& ticks) {
        std::uint8_t running = 0;
        while (at_ < end) {
            std::uint32_t delta = 0;
            if (!Number(end, delta) || at_ >= end) return false;
            ticks += delta;
            std::uint8_t status = data_[at_];
            if (status & 0x80)
                ++at_;
            else if (running)
                status = running;
            else
                return false;
            if (status < 0xF0) {
                running = status;
                // Program and channel pressure carry one data byte, the other messages two.
                if (!Skip(end, (status & 0xE0) == 0xC0 ? 1 : 2)) return false;
                continue;
            }
            running = 0;
            std::uint32_t length = 0;
            if (status == 0xF0 || status == 0xF7) {
                if (!Number(end, length) || !Skip(end, length)) return false;
                continue;
            }
            if (status != 0xFF || at_ >= end) return false;
            const std::uint8_t type = data_[at_++];
            if (!Number(end, length) || length > end - at_) return false;
            if (type == 0x51 && length == 3) {
                const std::uint32_t tempo = (data_[at_] << 16) | (data_[at_ + 1] << 8) | data_[at_ + 2];
                slowestTempo_ = std::max(slowestTempo_, tempo);
            }
            at_ += length;
            if (type == 0x2F) return true; // end of track
        }
        return true;
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    std::uint32_t slowestTempo_ = kDefaultTempo;
};

// The rendered samples, from the start again on Rewind.
class ChunkReader : public SoundDecoder {
public:
    explicit ChunkReader(const Mix_Chunk* chunk)
        : samples_(reinterpret_cast<const std::int16_t*>(chunk->abuf)),
          frames_(static_cast<int>(chunk->alen / 4)) {}
    int Read(std::int16_t* out, int frames) override {
        const int count = std::min(frames, frames_ - at_);
        std::memcpy(out, samples_ + static_cast<std::size_t>(at_) * 2, static_cast<std::size_t>(count) * 4);
        at_ += count;
        return count;
    }
    bool Rewind() override {
        at_ = 0;
        return true;
    }

private:
    const std::int16_t* samples_;
    int frames_;
    int at_ = 0;
};

} // namespace

bool MidiSound::IsMidi(const std::uint8_t* data, std::size_t size) {
    return size >= 4 && std::memcmp(data, "MThd", 4) == 0;
}

std::unique_ptr<MidiSound> MidiSound::Render(const std::uint8_t* data, std::size_t size, Result& result) {
    const double seconds = MidiWalker(data, size).LongestSeconds();
    if (seconds < 0) {
        result = ERR_FORMAT;
        return nullptr;
    }
    if (seconds + kReleaseSeconds > kMaxSeconds) {
        result = ERR_MEMORY;
        return nullptr;
    }
    SDL_RWops* source = SDL_RWFromConstMem(data, static_cast<int>(std::min<std::size_t>(size, INT32_MAX)));
    Mix_Chunk* chunk = source ? Mix_LoadWAV_RW(source, 1) : nullptr;
    if (!chunk || chunk->alen < 4) {
        Mix_FreeChunk(chunk);
        result = ERR_FORMAT;
        return nullptr;
    }
    // The mixer hands over its whole conversion buffer; only the sound is kept.
    if (chunk->allocated) {
        if (auto* fitted = static_cast<Uint8*>(SDL_realloc(chunk->abuf, chunk->alen))) chunk->abuf = fitted;
    }
    result = OK;
    return std::unique_ptr<MidiSound>(new MidiSound(chunk));
}

MidiSound::~MidiSound() {
    Mix_FreeChunk(chunk_);
}

std::unique_ptr<SoundDecoder> MidiSound::NewDecoder() const {
    return std::make_unique<ChunkReader>(chunk_);
}

} // namespace FMOD::detail
