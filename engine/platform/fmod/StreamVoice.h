// One playback of a sound: its decoder and a small ring of decoded frames between the feeder
// thread, which decodes ahead, and the audio thread, which mixes. The ring has one writer at a
// time (the feeder, the window's thread before the playback is handed to the others, or the
// worker that makes a decoder's first frames ready; Fill holds the decoding lock) and one reader
// (the audio thread); they meet only through two frame counters and the "drained" flag, all
// atomic. A looping sound no longer than kKeptFrames is kept as its first pass decodes and
// repeats from that copy; a longer one rewinds its decoder at the end of each pass, at most once
// a Fill. So the work of one Fill is bounded by the frames it writes, whatever the sound: a sound
// of one sample never reopens its file for every frame.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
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
    // A looping sound up to this long repeats from memory: a Fill then never rewinds more than once.
    static constexpr int kKeptFrames = kRingFrames;

    explicit StreamVoice(std::unique_ptr<SoundDecoder> decoder);

    // Before the first Fill: how many times the sound repeats (-1 forever, 0 plays once).
    void SetLoops(int loops);
    // What the decoder calls when frames it had not ready become ready (SoundDecoder::WhenReady).
    void WhenReady(std::function<void()> wake);
    // Decodes into the free part of the ring, at most `frames` frames, a block at a time. Writer
    // side.
    void Fill(int frames = kRingFrames);
    // Audio thread: up to `frames` frames into `out`, the count returned; `ended` once the
    // sound is over and every frame of it has been taken.
    int Take(std::int16_t* out, int frames, bool& ended);
    // Audio thread: a block of the ring is free and more of the sound is to come.
    bool Hungry() const;
    // Any thread, never blocks: a running Fill ends after the block it is decoding, and no Fill
    // decodes again (the playback then ends only when it is closed).
    void Stop();
    // Stops, waits for a running Fill to end and drops the decoder.
    void Close();

private:
    // Up to `frames` frames of the current pass into `out`; 0 at its end.
    int Produce(std::int16_t* out, int frames);
    // At the end of a pass: starts the next one; false when this Fill goes no further. Writer
    // side, as are the fields up to the ring.
    bool NextPass();

    std::mutex decoding_; // Fill against Close
    std::unique_ptr<SoundDecoder> decoder_;
    int loops_ = 0;
    // The first pass of a looping sound, kept while it fits; the passes after it play from here.
    std::vector<std::int16_t> kept_;
    bool keeping_ = false;
    bool fromKept_ = false;
    std::size_t keptAt_ = 0;       // frames of the copy played in this pass
    std::uint64_t passFrames_ = 0; // frames of this pass so far
    bool rewound_ = false;         // in this Fill
    std::vector<std::int16_t> ring_;
    std::atomic<std::uint64_t> written_{0}; // frames ever written
    std::atomic<std::uint64_t> read_{0};    // frames ever taken
    std::atomic<bool> drained_{false};      // nothing more will be written
    std::atomic<bool> stopped_{false};
};

} // namespace FMOD::detail
