// The thread that keeps every playing stream's ring full, so decoding never runs on the audio
// thread and a sound is never decoded further ahead than its ring. It sleeps until poked: by
// the audio thread when a ring has room for a block (a lock-free counter and a futex wake,
// nothing that can block the mixer), by the window's thread when a playback starts, and by a
// decoder's worker when frames it had not ready become ready: that worker first writes the
// playback's first block itself. The counter outlives the feeder while a decoder holds it, so a
// worker that finishes late pokes nobody.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/fmod/StreamVoice.h"

namespace FMOD::detail {

class StreamFeeder {
public:
    StreamFeeder();
    ~StreamFeeder();
    StreamFeeder(const StreamFeeder&) = delete;
    StreamFeeder& operator=(const StreamFeeder&) = delete;

    void Add(std::shared_ptr<StreamVoice> voice);
    // The feeder takes no new pass over the voice once this returns (a pass already running
    // may still hold it: StreamVoice::Close waits for that).
    void Remove(const StreamVoice* voice);
    // Any thread, never blocks.
    void Poke();

private:
    void Run();

    std::mutex mutex_;
    std::vector<std::shared_ptr<StreamVoice>> voices_;
    std::shared_ptr<std::atomic<std::uint32_t>> pokes_ = std::make_shared<std::atomic<std::uint32_t>>(0);
    std::atomic<bool> quit_{false};
    std::thread thread_;
};

} // namespace FMOD::detail
