// The pictures of a page decoded ahead on worker threads while the page is put on stage: the
// window's thread reads each picture's bytes (the archive is not shared between threads) and
// hands them to the workers; when a texture then loads, in whatever order its users ask for it,
// the device's factory takes the picture decoded from the same bytes instead of decoding them
// again (waiting for it, or decoding it itself when no worker has started on it). Workers run
// only a little ahead of the loads: at most a few pictures a worker, and at most the held budget
// of decoded pixels between them, so a page of many large pictures never has them all decoded
// at once; a picture the textures have no room for is not decoded ahead, and one the loads go
// past gives its place to the next. A load finds its picture by the hash of its bytes, taken once,
// and compares bytes only with the pictures of that hash, so entering a page costs in proportion
// to its pictures, however many the loads go past. Loading, uploading, messages and failures stay
// those of the texture's own load: nothing is reported here, and a picture the workers could not
// decode is decoded again by the load, which then fails as it always did. Leans on the worker pool
// and the device's decoded-picture source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "platform/d3d9/PictureDecoder.h"

class WorkerPool;

class qrPicturePrefetch final : public d3d9::DecodedPictureSource {
public:
    // Bytes of picture files read ahead at once: a page beyond it decodes the rest as it loads
    // them.
    static constexpr std::uint64_t kFileBudget = 256ull << 20;
    // Bytes of decoded pictures (4 a pixel) held ahead of the loads, decoding or decoded, unless
    // lowered: two of the largest pictures the device takes.
    static constexpr std::uint64_t kHeldBudget = 512ull << 20;

    // What the prefetches of the process have done, for those who watch them work.
    struct Totals {
        std::size_t queued = 0;       // pictures queued for decoding
        std::size_t handedOut = 0;    // of those, handed to the workers
        std::size_t decodedAhead = 0; // decoded by a worker, counted as their prefetch ends
        std::size_t taken = 0;        // decoded pictures handed to a load
        std::size_t passedOver = 0;   // handed out, then let go of as the loads went past them
        std::size_t examined = 0;     // queued pictures looked at: compared with a load's bytes,
                                      // or checked as the loads went past them
        std::uint64_t peakHeld = 0;   // the most decoded bytes held ahead at one time
    };
    static const Totals& GetTotals();
    static void ResetTotals();
    // The held budget of the prefetches made from now on; a picture larger than it is decoded
    // while nothing else is held.
    static void SetHeldBudget(std::uint64_t bytes);

    // Installed as the device's source of decoded pictures until destroyed.
    explicit qrPicturePrefetch(WorkerPool& workers);
    ~qrPicturePrefetch() override;
    qrPicturePrefetch(const qrPicturePrefetch&) = delete;
    qrPicturePrefetch& operator=(const qrPicturePrefetch&) = delete;

    // What a picture's pixels take decoded (and in the textures once uploaded), read from its
    // header; 0 when its header is not one of a picture the device would take (unreadable, or
    // above the pixel limit). Callers that weigh the bytes before they queue them read the
    // header once, here, and hand the figure to Add.
    static std::uint64_t DecodedBytes(const std::vector<std::uint8_t>& bytes);

    // Queues the bytes of one picture for decoding, with what DecodedBytes gave for them. False,
    // keeping nothing, when that was 0 or the file budget is spent.
    bool Add(std::vector<std::uint8_t> bytes, std::uint64_t decodedBytes);
    // The picture decoded from bytes equal to these, waiting for its worker (or decoding it here
    // when none started on it); false when none was queued or it did not decode.
    bool Take(const void* data, std::size_t size, d3d9::DecodedPicture& picture) override;

    std::size_t GetQueued() const;
    // Pictures handed to a load so far.
    std::size_t GetTaken() const { return taken_; }

private:
    struct Slot;
    struct Shared;

    // Hands queued pictures to the workers, in order, while the window and the held budget
    // allow.
    void Feed();
    void Hold(std::uint64_t bytes);
    // The first slot no load took whose bytes equal these.
    Slot* Find(const void* data, std::size_t size);
    // Lets go of the pictures queued before `reached` that no load took.
    void ReleasePassedOver(const Slot& reached);

    WorkerPool& workers_;
    const std::size_t window_;
    const std::uint64_t heldBudget_;
    std::shared_ptr<Shared> shared_;
    d3d9::DecodedPictureSource* previous_ = nullptr;
    std::uint64_t fileBytes_ = 0;
    std::uint64_t held_ = 0;  // decoded bytes of the slots handed out or decoding here, not taken
    std::size_t fed_ = 0;     // slots looked at by Feed, in order
    std::size_t pending_ = 0; // slots handed out, not taken yet
    std::size_t taken_ = 0;
    // How many slots, from the first, the loads went past: none of those is still handed out.
    std::size_t passed_ = 0;
    // The slots no load took, by the hash of their bytes and then in the order queued; those
    // withdrawn stay, for a load that asks for one after all.
    std::set<std::pair<std::size_t, std::size_t>> untaken_;
};
