// The ring of one playback. The writer publishes frames with a release store of its counter
// after writing them; the reader frees them with a release store of its own after copying.
#include "platform/fmod/StreamVoice.h"

#include <algorithm>
#include <cstring>

namespace FMOD::detail {

StreamVoice::StreamVoice(std::unique_ptr<SoundDecoder> decoder)
    : decoder_(std::move(decoder)), ring_(static_cast<std::size_t>(kRingFrames) * 2) {}

void StreamVoice::Fill(int frames) {
    const std::lock_guard<std::mutex> lock(decoding_);
    if (!decoder_ || drained_.load(std::memory_order_relaxed)) return;
    std::uint64_t written = written_.load(std::memory_order_relaxed);
    // A pass that rewinds without getting a frame ends the sound instead of spinning.
    bool emptyPass = false;
    while (frames > 0) {
        const auto used = static_cast<int>(written - read_.load(std::memory_order_acquire));
        const int at = static_cast<int>(written % kRingFrames);
        const int room = std::min({kRingFrames - used, kRingFrames - at, frames});
        if (room <= 0) break;
        const int got = decoder_->Read(ring_.data() + static_cast<std::size_t>(at) * 2, room);
        if (got > 0) {
            written += static_cast<std::uint64_t>(got);
            written_.store(written, std::memory_order_release);
            frames -= got;
            emptyPass = false;
            continue;
        }
        if (loops_ == 0 || emptyPass || !decoder_->Rewind()) {
            drained_.store(true, std::memory_order_release);
            break;
        }
        if (loops_ > 0) --loops_;
        emptyPass = true;
    }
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
        const int run = std::min(count - copied, kRingFrames - at);
        std::memcpy(out + static_cast<std::size_t>(copied) * 2,
                    ring_.data() + static_cast<std::size_t>(at) * 2, static_cast<std::size_t>(run) * 4);
        copied += run;
        read += static_cast<std::uint64_t>(run);
    }
    read_.store(read, std::memory_order_release);
    ended = drained && read == written;
    return count;
}

bool StreamVoice::Hungry() const {
    if (drained_.load(std::memory_order_relaxed)) return false;
    const std::uint64_t used =
        written_.load(std::memory_order_relaxed) - read_.load(std::memory_order_relaxed);
    return used <= static_cast<std::uint64_t>(kRingFrames - kBlockFrames);
}

void StreamVoice::Close() {
    const std::lock_guard<std::mutex> lock(decoding_);
    decoder_.reset();
}

} // namespace FMOD::detail
