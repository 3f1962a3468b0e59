// The feeder thread: a pass fills every ring, then it waits for the next poke.
#include "platform/fmod/StreamFeeder.h"

#include <algorithm>

namespace FMOD::detail {

StreamFeeder::StreamFeeder() : thread_(&StreamFeeder::Run, this) {}

StreamFeeder::~StreamFeeder() {
    quit_.store(true);
    Poke();
    thread_.join();
}

namespace {

void PokeCounter(std::atomic<std::uint32_t>& pokes) {
    pokes.fetch_add(1, std::memory_order_release);
    pokes.notify_one();
}

} // namespace

void StreamFeeder::Add(std::shared_ptr<StreamVoice> voice) {
    // The thread that made the frames ready writes the first block itself: the mixer's next pass
    // then need not wait for the feeder to wake, nor for a pass of its busy with other sounds.
    voice->WhenReady([pokes = pokes_, held = std::weak_ptr<StreamVoice>(voice)] {
        if (const std::shared_ptr<StreamVoice> ready = held.lock()) ready->Fill(StreamVoice::kBlockFrames);
        PokeCounter(*pokes);
    });
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        voices_.push_back(std::move(voice));
    }
    Poke();
}

void StreamFeeder::Remove(const StreamVoice* voice) {
    const std::lock_guard<std::mutex> lock(mutex_);
    voices_.erase(
        std::remove_if(voices_.begin(), voices_.end(),
                       [voice](const std::shared_ptr<StreamVoice>& held) { return held.get() == voice; }),
        voices_.end());
}

void StreamFeeder::Poke() {
    PokeCounter(*pokes_);
}

void StreamFeeder::Run() {
    std::vector<std::shared_ptr<StreamVoice>> pass;
    while (!quit_.load()) {
        const std::uint32_t seen = pokes_->load(std::memory_order_acquire);
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            pass = voices_;
        }
        for (const std::shared_ptr<StreamVoice>& voice : pass)
            voice->Fill();
        pass.clear();
        pokes_->wait(seen, std::memory_order_acquire);
    }
}

} // namespace FMOD::detail
