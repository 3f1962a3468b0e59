// The ring of one playback. The writer publishes frames with a release store of its counter
// after writing them; the reader frees them with a release store of its own after copying.
#include "platform/fmod/StreamVoice.h"

#include <algorithm>
#include <cstring>

namespace FMOD::detail {

// The ring gets its full size here, two samples a frame (32768 frames, 65536 samples), and is
// never resized, so both threads can index it without a lock.
StreamVoice::StreamVoice(std::unique_ptr<SoundDecoder> decoder)
    : decoder_(std::move(decoder)), ring_(static_cast<std::size_t>(kRingFrames) * 2) {}

void StreamVoice::SetLoops(int loops) {
    loops_ = loops;
    // A sound that plays once never needs the copy, so only a looping one collects it.
    keeping_ = loops != 0;
}

void StreamVoice::WhenReady(std::function<void()> wake) {
    const std::lock_guard<std::mutex> lock(decoding_);
    if (decoder_) decoder_->WhenReady(std::move(wake));
}

void StreamVoice::Fill(int frames) {
    const std::lock_guard<std::mutex> lock(decoding_);
    if (!decoder_ || drained_.load(std::memory_order_relaxed)) return;
    std::uint64_t written = written_.load(std::memory_order_relaxed);
    rewound_ = false;
    while (frames > 0 && !stopped_.load(std::memory_order_relaxed)) {
        // The counters only grow, so their difference is the fill level. The acquire pairs with
        // the release in Take: a frame counted as free has already been copied out.
        const auto used = static_cast<int>(written - read_.load(std::memory_order_acquire));
        const int at = static_cast<int>(written % kRingFrames);
        // Limited by free space, the ring's end, the request and one block. With written 40000 and
        // read 10000, used is 30000 and at is 7232, so the limits are 2768, 25536, frames and
        // 2048.
        const int room = std::min({kRingFrames - used, kRingFrames - at, frames, kBlockFrames});
        if (room <= 0) break;
        const int got = Produce(ring_.data() + static_cast<std::size_t>(at) * 2, room);
        // Not the end of a pass: drained_ stays false, so a later Fill tries again from the same
        // place.
        if (got == SoundDecoder::kNotReady) break;
        if (got > 0) {
            written += static_cast<std::uint64_t>(got);
            written_.store(written, std::memory_order_release);
            frames -= got;
            passFrames_ += static_cast<std::uint64_t>(got);
            continue;
        }
        // A pass that gives nothing ends the sound instead of spinning.
        if (loops_ == 0 || passFrames_ == 0) {
            drained_.store(true, std::memory_order_release);
            break;
        }
        if (!NextPass()) break;
    }
}

int StreamVoice::Produce(std::int16_t* out, int frames) {
    if (fromKept_) {
        // Once the copy is used up this gives 0, which Fill takes as the end of the pass, just as
        // from the decoder.
        const std::size_t count = std::min(static_cast<std::size_t>(frames), kept_.size() / 2 - keptAt_);
        std::memcpy(out, kept_.data() + keptAt_ * 2, count * 4);
        keptAt_ += count;
        return static_cast<int>(count);
    }
    const int got = decoder_->Read(out, frames);
    if (keeping_ && got > 0) {
        if (kept_.size() / 2 + static_cast<std::size_t>(got) > static_cast<std::size_t>(kKeptFrames)) {
            keeping_ = false;
            // Swapping with an empty vector gives the memory back, which clear() would not. With
            // keeping_ off, NextPass rewinds the decoder instead.
            std::vector<std::int16_t>().swap(kept_);
        } else {
            kept_.insert(kept_.end(), out, out + static_cast<std::size_t>(got) * 2);
        }
    }
    return got;
}

bool StreamVoice::NextPass() {
    if (keeping_) { // the whole first pass is kept: the decoder is done with
        keeping_ = false;
        fromKept_ = true;
    }
    if (fromKept_) {
        keptAt_ = 0;
    } else {
        // The next Fill rewinds; the decoder stays at its end until then.
        if (rewound_) return false;
        rewound_ = true;
        if (!decoder_->Rewind()) {
            // A failed rewind ends the sound; frames already in the ring still play.
            drained_.store(true, std::memory_order_release);
            return false;
        }
    }
    passFrames_ = 0;
    // A count of -1 is never lowered, so it repeats forever; 2 gives three passes.
    if (loops_ > 0) --loops_;
    return true;
}

int StreamVoice::Take(std::int16_t* out, int frames, bool& ended) {
    // Drained before the count is read: the count then holds every frame there will be.
    const bool drained = drained_.load(std::memory_order_acquire);
    const std::uint64_t written = written_.load(std::memory_order_acquire);
    std::uint64_t read = read_.load(std::memory_order_relaxed);
    const int count =
        static_cast<int>(std::min<std::uint64_t>(written - read, static_cast<std::uint64_t>(frames)));
    for (int copied = 0; copied < count;) {
        const int at = static_cast<int>(read % kRingFrames);
        // Splits the copy at the ring's end: 512 frames from position 32700 go as 68, then 444
        // from position 0.
        const int run = std::min(count - copied, kRingFrames - at);
        std::memcpy(out + static_cast<std::size_t>(copied) * 2,
                    ring_.data() + static_cast<std::size_t>(at) * 2, static_cast<std::size_t>(run) * 4);
        copied += run;
        read += static_cast<std::uint64_t>(run);
    }
    // Stored only after the copying, since Fill may overwrite these frames as soon as it sees the
    // new count.
    read_.store(read, std::memory_order_release);
    ended = drained && read == written;
    return count;
}

bool StreamVoice::Hungry() const {
    if (drained_.load(std::memory_order_relaxed)) return false;
    const std::uint64_t used =
        written_.load(std::memory_order_relaxed) - read_.load(std::memory_order_relaxed);
    // True up to 30720 frames in use, which leaves at least one block free.
    return used <= static_cast<std::uint64_t>(kRingFrames - kBlockFrames);
}

void StreamVoice::Stop() {
    stopped_.store(true, std::memory_order_relaxed);
}

void StreamVoice::Close() {
    // Set before waiting for the lock, so a running Fill leaves its loop early instead of filling
    // the ring.
    Stop();
    const std::lock_guard<std::mutex> lock(decoding_);
    decoder_.reset();
    std::vector<std::int16_t>().swap(kept_);
}

} // namespace FMOD::detail
