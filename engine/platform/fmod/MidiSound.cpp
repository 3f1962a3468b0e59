// A MIDI file walked the way FluidSynth's player reads it, without playing it, so that a file it
// would stop reading halfway (and play silence for) is refused when it is loaded, and one that
// would ask for more than the bounds is refused before FluidSynth reads it. The walk also leaves
// out, in place, the messages that would make FluidSynth build tables of its own (see MidiSound.h).
#include "platform/fmod/MidiSound.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "core/ContentFile.h"
#include "platform/fmod/MidiSynth.h"

namespace FMOD::detail {

namespace {

// The tempo a file plays at until it sets one: 120 beats a minute.
constexpr std::uint32_t kDefaultTempo = 500000;
// FluidSynth counts a track's ticks in a 32-bit int and adds a callback's worth to it.
constexpr std::uint64_t kMaxTicks = 1u << 30;

// The system exclusive messages passed on, as a file holds them after their status: the bytes
// that name one (the second, the device's, is any), and the one length such a message has, end
// byte included. What FluidSynth does with them resets the channels or sets a channel to drums;
// it keeps nothing. Any other length is another message, left out like the rest.
struct SystemMessage {
    std::uint8_t maker;
    std::uint8_t model;
    int command; // the fourth byte, or -1 for any
    std::uint32_t length;
};
constexpr std::uint8_t kEndOfExclusive = 0xF7;
constexpr SystemMessage kPassedOn[] = {
    // General MIDI system on and off: 7E dd 09 0n F7.
    {0x7E, 0x09, -1, 5},
    // Roland GS, a data set of one byte (the reset, a drum part): 41 dd 42 12 aa aa aa vv ss F7.
    {0x41, 0x42, 0x12, 10},
    // Yamaha XG, a parameter of one byte (the system on): 43 1n 4C aa aa aa vv F7.
    {0x43, 0x4C, -1, 8},
};

bool PassedOn(const std::uint8_t* message, std::uint32_t length) {
    return std::any_of(std::begin(kPassedOn), std::end(kPassedOn), [&](const SystemMessage& passed) {
        return length == passed.length && message[0] == passed.maker && message[2] == passed.model &&
               (passed.command < 0 || message[3] == passed.command) && message[length - 1] == kEndOfExclusive;
    });
}

// The controller that chooses a registered parameter's low byte, the parameter that chooses a
// tuning program, and the null parameter, which no data entry changes.
constexpr std::uint8_t kParameterLow = 100;
constexpr std::uint8_t kTuningProgram = 3;
constexpr std::uint8_t kNullParameter = 127;

// Reads a standard MIDI file's chunks and events without playing them, leaving out in place what
// the synthesiser is not to hold.
class MidiWalker {
public:
    MidiWalker(std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    // OK, ERR_FORMAT for a file FluidSynth would not read whole,
    // ERR_MEMORY for one beyond the bounds.
    Result Walk() {
        std::uint32_t length = 0, format = 0, tracks = 0, division = 0;
        if (size_ < 14 || std::memcmp(data_, "MThd", 4) != 0) return ERR_FORMAT;
        at_ = 4;
        Be(4, length);
        Be(2, format);
        Be(2, tracks);
        Be(2, division);
        // FluidSynth reads a header of six bytes, and times only in beats (not in SMPTE frames).
        if (length != 6 || format > 2 || tracks == 0 || division == 0 || (division & 0x8000))
            return ERR_FORMAT;
        if (tracks > MidiSound::kMaxTracks) return ERR_MEMORY;
        std::uint64_t longestTicks = 0;
        for (std::uint32_t found = 0; found < tracks;) {
            if (size_ - at_ < 8) return ERR_FORMAT;
            const std::uint8_t* name = data_ + at_;
            // FluidSynth skips other chunks, but stops at a name that is not text.
            if (std::any_of(name, name + 4, [](std::uint8_t c) { return c & 0x80; })) return ERR_FORMAT;
            const bool isTrack = std::memcmp(name, "MTrk", 4) == 0;
            at_ += 4;
            std::uint32_t chunk = 0;
            Be(4, chunk);
            if (chunk > size_ - at_) return ERR_FORMAT;
            const std::size_t end = at_ + chunk;
            if (isTrack) {
                std::uint64_t ticks = 0;
                if (const Result walked = WalkTrack(end, ticks); walked != OK) return walked;
                // Every track sounds from the start, in a file of independent sequences (format 2) too.
                longestTicks = std::max(longestTicks, ticks);
                ++found;
            }
            at_ = end;
        }
        const double seconds = static_cast<double>(longestTicks) * slowestTempo_ / 1e6 / division;
        if (longestTicks > kMaxTicks || seconds > MidiSound::kMaxSeconds) return ERR_MEMORY;
        return OK;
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

    // Makes the system exclusive message at `start` a sequencer's meta event of the same size,
    // which FluidSynth reads past: its status and the first byte of its `length` become the
    // meta event's status and type, and its length, one less, is written in as many bytes.
    void LeaveOut(std::size_t start, std::uint32_t length) {
        if (length == 0) return; // nothing for the synthesiser to act on
        const std::size_t numberEnd = at_;
        data_[start] = 0xFF;
        data_[start + 1] = 0x7F;
        std::uint32_t rest = length - 1;
        for (std::size_t at = numberEnd; at > start + 1; --at, rest >>= 7)
            data_[at] = static_cast<std::uint8_t>((rest & 0x7F) | (at == numberEnd ? 0 : 0x80));
    }

    // Adds up the track's delta times to its end and counts its events.
    Result WalkTrack(std::size_t end, std::uint64_t& ticks) {
        std::uint8_t running = 0;
        while (at_ < end) {
            if (++events_ > MidiSound::kMaxEvents) return ERR_MEMORY;
            std::uint32_t delta = 0;
            if (!Number(end, delta) || at_ >= end) return ERR_FORMAT;
            ticks += delta;
            std::uint8_t status = data_[at_];
            if (status & 0x80)
                ++at_;
            else if (running)
                status = running;
            else
                return ERR_FORMAT;
            if (status < 0xF0) {
                running = status;
                // Program and channel pressure carry one data byte, the other messages two.
                const std::uint32_t bytes = (status & 0xE0) == 0xC0 ? 1 : 2;
                if (bytes > end - at_) return ERR_FORMAT;
                // FluidSynth makes a tuning table for every tuning program a channel chooses.
                if ((status & 0xF0) == 0xB0 && data_[at_] == kParameterLow &&
                    data_[at_ + 1] == kTuningProgram)
                    data_[at_ + 1] = kNullParameter;
                at_ += bytes;
                continue;
            }
            running = 0;
            std::uint32_t length = 0;
            if (status == 0xF0) {
                const std::size_t start = at_ - 1;
                if (!Number(end, length) || length > end - at_) return ERR_FORMAT;
                if (!PassedOn(data_ + at_, length)) LeaveOut(start, length);
                at_ += length;
                continue;
            }
            // FluidSynth reads no other system message from a file (an escaped sysex included).
            if (status != 0xFF || at_ >= end) return ERR_FORMAT;
            const std::uint8_t type = data_[at_++];
            if (!Number(end, length) || length > end - at_) return ERR_FORMAT;
            if (const Result meta = Meta(type, length); meta != OK) return meta;
            at_ += length;
            if (type == 0x2F) return OK; // end of track
        }
        return OK;
    }

    // The meta events whose size FluidSynth checks, and the tempo.
    Result Meta(std::uint8_t type, std::uint32_t length) {
        struct Sized {
            std::uint8_t type;
            std::uint32_t length;
        };
        // End of track, tempo, SMPTE offset, time and key signatures.
        static constexpr Sized kSized[] = {{0x2F, 0}, {0x51, 3}, {0x54, 5}, {0x58, 4}, {0x59, 2}};
        for (const Sized& sized : kSized)
            if (type == sized.type && length != sized.length) return ERR_FORMAT;
        if (type != 0x51) return OK;
        const std::uint32_t tempo = (data_[at_] << 16) | (data_[at_ + 1] << 8) | data_[at_ + 2];
        // FluidSynth divides by the tempo.
        if (tempo == 0) return ERR_FORMAT;
        slowestTempo_ = std::max(slowestTempo_, tempo);
        return OK;
    }

    std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    std::uint32_t events_ = 0;
    std::uint32_t slowestTempo_ = kDefaultTempo;
};

// The files of the MIDI sounds alive, as walked, found by their bytes: a story makes a sound
// from a fresh copy of a file for every playback, and each shares the one copy kept here.
class WalkedFiles {
public:
    static WalkedFiles& Instance() {
        static WalkedFiles files;
        return files;
    }

    MidiSynth::Bytes Share(std::vector<std::uint8_t> walked) {
        const std::size_t hash = std::hash<std::string_view>{}(
            std::string_view(reinterpret_cast<const char*>(walked.data()), walked.size()));
        const std::lock_guard<std::mutex> lock(mutex_);
        std::erase_if(files_, [](const auto& file) { return file.second.expired(); });
        for (auto [at, end] = files_.equal_range(hash); at != end; ++at)
            if (MidiSynth::Bytes kept = at->second.lock(); kept && *kept == walked) return kept;
        auto kept = std::make_shared<const std::vector<std::uint8_t>>(std::move(walked));
        files_.emplace(hash, kept);
        return kept;
    }

private:
    std::mutex mutex_;
    std::unordered_multimap<std::size_t, std::weak_ptr<const std::vector<std::uint8_t>>> files_;
};

} // namespace

bool MidiSound::IsMidi(const std::uint8_t* data, std::size_t size) {
    return size >= 4 && std::memcmp(data, "MThd", 4) == 0;
}

std::unique_ptr<MidiSound> MidiSound::OpenFile(const std::string& path, Result& result) {
    ContentFile opened;
    std::string why;
    std::vector<std::uint8_t> bytes;
    if (!opened.Open(path, why)) {
        result = ERR_FILE_NOTFOUND;
        return nullptr;
    }
    if (opened.Size() > kMaxBytes) {
        result = ERR_MEMORY;
        return nullptr;
    }
    if (!opened.ReadAll(bytes)) {
        result = ERR_FILE_NOTFOUND;
        return nullptr;
    }
    return Open(std::move(bytes), result);
}

std::unique_ptr<MidiSound> MidiSound::OpenMemory(const std::uint8_t* data, std::size_t size, Result& result) {
    if (size > kMaxBytes) {
        result = ERR_MEMORY;
        return nullptr;
    }
    return Open(std::vector<std::uint8_t>(data, data + size), result);
}

std::unique_ptr<MidiSound> MidiSound::Open(std::vector<std::uint8_t> bytes, Result& result) {
    result = MidiWalker(bytes.data(), bytes.size()).Walk();
    // Without a sound font FluidSynth plays nothing but its dither.
    if (result == OK && !MidiSynth::HasSoundFont()) result = ERR_FORMAT;
    if (result != OK) return nullptr;
    return std::unique_ptr<MidiSound>(new MidiSound(WalkedFiles::Instance().Share(std::move(bytes))));
}

std::unique_ptr<SoundDecoder> MidiSound::NewDecoder(Result& result) const {
    result = OK;
    return MidiSynth::Create(bytes_);
}

} // namespace FMOD::detail
