// One playback of a sound: its decoder and a small ring of decoded frames between the feeder
// thread, which decodes ahead, and the audio thread, which mixes. The ring has one writer (the
// feeder, or the window's thread before the playback is handed to the others) and one reader
// (the audio thread); they meet only through two frame counters and the "drained" flag, all
// atomic. Looping happens in the decoder: at the end of the sound it rewinds while loops remain.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/fmod/SoundDecoder.h"

namespace FMOD::detail {

class StreamVoice {
public:
    // The mixer's block is 1024 frames; the ring holds sixteen blocks of 2048 (about 0.74 s), which
    // rides out a busy moment of the machine without a gap.
    static constexpr int kBlockFrames = 2048;
    static constexpr int kRingFrames = kBlockFrames * 16;

    explicit StreamVoice(std::unique_ptr<SoundDecoder> decoder);

    // Before the first Fill: how many times the sound repeats (-1 forever, 0 plays once).
    void SetLoops(int loops) { loops_ = loops; }
    // Decodes into the free part of the ring, at most `frames` frames. Writer side.
    void Fill(int frames = kRingFrames);
    // Audio thread: up to `frames` frames into `out`, the count returned; `ended` once the
    // sound is over and every frame of it has been taken.
    int Take(std::int16_t* out, int frames, bool& ended);
    // Audio thread: a block of the ring is free and more of the sound is to come.
    bool Hungry() const;
    // Waits for a running Fill to end and drops the decoder; Fill does nothing afterwards.
    void Close();

private:
    std::mutex decoding_; // Fill against Close
    std::unique_ptr<SoundDecoder> decoder_;
    int loops_ = 0;
    std::vector<std::int16_t> ring_;
    std::atomic<std::uint64_t> written_{0}; // frames ever written
    std::atomic<std::uint64_t> read_{0};    // frames ever taken
    std::atomic<bool> drained_{false};      // nothing more will be written
};

} // namespace FMOD::detail
