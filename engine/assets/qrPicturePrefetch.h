// The pictures of a page decoded ahead on worker threads while the page's scene is read: the
// window's thread reads each picture's bytes (the archive is not shared between threads) and
// hands them to the workers; when a texture then loads, in whatever order its users ask for it,
// the device's factory takes the picture decoded from the same bytes instead of decoding them
// again (waiting for it, or decoding it itself when no worker has started on it). Workers run
// only a few pictures ahead of the loads, so decoded pictures are few at a time and their
// buffers are used again instead of the heap growing by a whole page of pixels. Loading,
// uploading, messages and failures stay those of the texture's own load: nothing is reported
// here, and a picture the workers could not decode is decoded again by the load, which then
// fails as it always did. Leans on the worker pool and the device's decoded-picture source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3d9/PictureDecoder.h"

class WorkerPool;

class qrPicturePrefetch final : public d3d9::DecodedPictureSource {
public:
    // Bytes of pictures read ahead at once: a page beyond it decodes the rest as it loads them.
    static constexpr std::uint64_t kBudget = 256ull << 20;

    // Installed as the device's source of decoded pictures until destroyed.
    explicit qrPicturePrefetch(WorkerPool& workers);
    ~qrPicturePrefetch() override;
    qrPicturePrefetch(const qrPicturePrefetch&) = delete;
    qrPicturePrefetch& operator=(const qrPicturePrefetch&) = delete;

    // Queues the bytes of one picture for decoding. False, keeping nothing, when its header is
    // not one of a picture the device would take (unreadable, or above the pixel limit) or the
    // budget is spent.
    bool Add(std::vector<std::uint8_t> bytes);
    // The picture decoded from bytes equal to these, waiting for its worker (or decoding it here
    // when none started on it); false when none was queued or it did not decode.
    bool Take(const void* data, std::size_t size, d3d9::DecodedPicture& picture) override;

    std::size_t GetQueued() const;
    // Pictures handed to a load so far.
    std::size_t GetTaken() const { return taken_; }

private:
    struct Slot;
    struct Shared;

    // Hands queued pictures to the workers while fewer than the window are decoding or waiting.
    void Feed();

    WorkerPool& workers_;
    const std::size_t window_;
    std::shared_ptr<Shared> shared_;
    d3d9::DecodedPictureSource* previous_ = nullptr;
    std::uint64_t bytes_ = 0;
    std::size_t fed_ = 0;     // slots handed to the workers, in order
    std::size_t pending_ = 0; // of those, not taken yet
    std::size_t taken_ = 0;
};
