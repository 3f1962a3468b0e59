// A slot is decoded once, by whichever thread gets to it first: a worker that finds it still
// queued, or the window's thread when a load asks for it before any worker started. The slots
// and their pictures are shared with the queued jobs, so a prefetch may end while workers are
// still decoding: they finish and drop what they made. Only the window's thread feeds, takes
// and counts what is held; the lock guards a slot's state and picture.
#include "assets/qrPicturePrefetch.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string_view>

#include "core/WorkerPool.h"
#include "platform/d3d9/d3dx9.h"
#include "render/qrDirectXDevice.h"

namespace {

qrPicturePrefetch::Totals gTotals;
std::uint64_t gHeldBudget = qrPicturePrefetch::kHeldBudget;

// Whether the textures have room for these bytes besides what they hold: a picture that would
// be refused as out of video memory when uploaded is not worth decoding ahead.
bool TexturesHaveRoomFor(std::uint64_t bytes) {
    return !qrDirectXDevice::Exists() || qrDirectXDevice::Instance()->HasTextureRoomFor(bytes);
}

std::size_t HashOf(const void* data, std::size_t size) {
    return std::hash<std::string_view>{}(std::string_view(static_cast<const char*>(data), size));
}

} // namespace

struct qrPicturePrefetch::Slot {
    enum class State { kQueued, kDecoding, kDone };
    std::vector<std::uint8_t> bytes; // unchanged once queued: read without the lock
    std::uint64_t decodedBytes = 0;  // what the header says decoding takes
    std::size_t index = 0;           // in the queue
    std::size_t hash = 0;            // of the bytes
    State state = State::kQueued;
    bool decoded = false;
    bool taken = false;     // by the window's thread, which alone reads and writes it
    bool fed = false;       // likewise
    bool withdrawn = false; // from the workers, left to its load: written under the lock
    d3d9::DecodedPicture picture;
};

struct qrPicturePrefetch::Shared {
    std::mutex mutex;
    std::condition_variable done;
    std::vector<std::unique_ptr<Slot>> slots; // grown on the window's thread only
    bool ended = false;
    std::size_t decodedAhead = 0; // by workers

    // Decodes the slot unless another thread has it, the prefetch ended, or (for a worker) it
    // was withdrawn from the workers.
    void Decode(Slot& slot, bool worker) {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            if (ended || slot.state != Slot::State::kQueued || (worker && slot.withdrawn)) return;
            slot.state = Slot::State::kDecoding;
        }
        d3d9::DecodedPicture picture;
        const bool decoded = d3d9::DecodePicture(slot.bytes.data(), slot.bytes.size(), picture);
        {
            const std::lock_guard<std::mutex> lock(mutex);
            slot.state = Slot::State::kDone;
            slot.decoded = decoded && !ended;
            if (slot.decoded) slot.picture = std::move(picture);
            if (slot.decoded && worker) ++decodedAhead;
        }
        done.notify_all();
    }
};

const qrPicturePrefetch::Totals& qrPicturePrefetch::GetTotals() {
    return gTotals;
}

void qrPicturePrefetch::ResetTotals() {
    gTotals = Totals{};
}

void qrPicturePrefetch::SetHeldBudget(std::uint64_t bytes) {
    gHeldBudget = bytes;
}

qrPicturePrefetch::qrPicturePrefetch(WorkerPool& workers)
    : workers_(workers), window_(2 * std::max(workers.Size(), 1u)), heldBudget_(gHeldBudget),
      shared_(std::make_shared<Shared>()), previous_(d3d9::DecodedPictureSource::Installed()) {
    d3d9::DecodedPictureSource::Install(this);
}

qrPicturePrefetch::~qrPicturePrefetch() {
    d3d9::DecodedPictureSource::Install(previous_);
    std::vector<d3d9::DecodedPicture> unused;
    {
        const std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->ended = true;
        gTotals.decodedAhead += shared_->decodedAhead;
        for (const auto& slot : shared_->slots)
            if (slot->decoded) unused.push_back(std::move(slot->picture));
    }
    // `unused` frees the pictures nobody took outside the lock.
}

std::uint64_t qrPicturePrefetch::DecodedBytes(const std::vector<std::uint8_t>& bytes) {
    D3DXIMAGE_INFO info;
    if (bytes.empty() || bytes.size() > 0x7FFFFFFFu ||
        FAILED(D3DXGetImageInfoFromFileInMemory(bytes.data(), static_cast<UINT>(bytes.size()), &info)))
        return 0;
    const std::uint64_t pixels = std::uint64_t{info.Width} * info.Height;
    return pixels > d3d9::kMaxPicturePixels ? 0 : pixels * 4;
}

bool qrPicturePrefetch::Add(std::vector<std::uint8_t> bytes, std::uint64_t decodedBytes) {
    if (decodedBytes == 0 || fileBytes_ + bytes.size() > kFileBudget) return false;
    fileBytes_ += bytes.size();
    auto slot = std::make_unique<Slot>();
    slot->bytes = std::move(bytes);
    slot->decodedBytes = decodedBytes;
    slot->index = shared_->slots.size();
    slot->hash = HashOf(slot->bytes.data(), slot->bytes.size());
    untaken_.emplace(slot->hash, slot->index);
    {
        const std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->slots.push_back(std::move(slot));
    }
    ++gTotals.queued;
    Feed();
    return true;
}

void qrPicturePrefetch::Hold(std::uint64_t bytes) {
    held_ += bytes;
    gTotals.peakHeld = std::max(gTotals.peakHeld, held_);
}

void qrPicturePrefetch::Feed() {
    const auto& slots = shared_->slots;
    for (; fed_ < slots.size(); ++fed_) {
        Slot* slot = slots[fed_].get();
        if (slot->taken) continue; // a load got to it first
        // One picture at a time may go past the budget; nothing else is held then.
        if (pending_ >= window_ || (held_ > 0 && held_ + slot->decodedBytes > heldBudget_)) return;
        // What is held ahead is uploaded before it; its load decodes it, if it gets that far.
        if (!TexturesHaveRoomFor(held_ + slot->decodedBytes)) continue;
        slot->fed = true;
        ++pending_;
        Hold(slot->decodedBytes);
        ++gTotals.handedOut;
        workers_.Submit([shared = shared_, slot] { shared->Decode(*slot, true); });
    }
}

qrPicturePrefetch::Slot* qrPicturePrefetch::Find(const void* data, std::size_t size) {
    const std::size_t hash = HashOf(data, size);
    for (auto found = untaken_.lower_bound({hash, 0}); found != untaken_.end() && found->first == hash;
         ++found) {
        Slot* slot = shared_->slots[found->second].get();
        ++gTotals.examined;
        if (slot->bytes.size() == size && std::memcmp(slot->bytes.data(), data, size) == 0) return slot;
    }
    return nullptr;
}

bool qrPicturePrefetch::Take(const void* data, std::size_t size, d3d9::DecodedPicture& picture) {
    Slot* match = Find(data, size);
    if (!match) return false;
    ReleasePassedOver(*match);
    match->taken = true;
    untaken_.erase({match->hash, match->index});
    // Its place in the window goes to the next picture at once; its pixels are held until they
    // are handed over, decoded here when no worker has it.
    if (match->fed)
        --pending_;
    else
        Hold(match->decodedBytes);
    Feed();
    shared_->Decode(*match, false); // nothing when a worker has it or is done with it
    bool decoded = false;
    {
        std::unique_lock<std::mutex> lock(shared_->mutex);
        shared_->done.wait(lock, [match] { return match->state == Slot::State::kDone; });
        decoded = match->decoded;
        if (decoded) picture = std::move(match->picture);
        match->decoded = false;
    }
    held_ -= match->decodedBytes;
    Feed();
    if (decoded) {
        ++taken_;
        ++gTotals.taken;
    }
    return decoded;
}

// The loads mostly take the pictures in the order they were queued, so one they went past is
// likely never loaded (its object was not built, or its texture was refused before decoding):
// it is withdrawn from the workers, and its place in the window and its pixels go to the
// pictures still to come; those not handed out yet before the one reached are left to their
// loads too. One a worker is decoding is waited for, so that what is held never passes the
// budget. A load that asks for a withdrawn picture after all still finds it and decodes it.
// Each slot is gone past once: Feed hands out none before the last one reached.
void qrPicturePrefetch::ReleasePassedOver(const Slot& reached) {
    std::vector<d3d9::DecodedPicture> passed;
    {
        std::unique_lock<std::mutex> lock(shared_->mutex);
        for (; passed_ < reached.index; ++passed_) {
            Slot* slot = shared_->slots[passed_].get();
            ++gTotals.examined;
            if (!slot->fed || slot->taken) continue;
            slot->withdrawn = true;
            shared_->done.wait(lock, [slot] { return slot->state != Slot::State::kDecoding; });
            if (slot->decoded) passed.push_back(std::move(slot->picture));
            slot->decoded = false;
            slot->state = Slot::State::kQueued;
            slot->fed = false;
            --pending_;
            held_ -= slot->decodedBytes;
            ++gTotals.passedOver;
        }
        fed_ = std::max(fed_, passed_);
    }
    // `passed` frees the pictures outside the lock.
}

std::size_t qrPicturePrefetch::GetQueued() const {
    return shared_->slots.size();
}
