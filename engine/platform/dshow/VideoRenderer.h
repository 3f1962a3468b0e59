// The end of a media graph that receives decoded pictures: it keeps the newest frame as
// 32-bit BGRA (opaque, top row first) in a CPU buffer under its frame lock. The graph's
// streaming thread converts each frame into a back buffer without the lock and only swaps
// it in under the lock; the window's thread takes the newest frame out under the lock into a
// buffer of its own and uploads it from there without the lock, so a frame is never read
// half-written and the streaming thread never waits for an upload to hand over the next one.
// The engine's texture renderer derives from it to create its texture when the format is known.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/dshow/dshow.h"

namespace dshow {

class FilterGraph;

struct VideoFormat {
    int width = 0;
    int height = 0;
};

class VideoRenderer {
public:
    VideoRenderer() = default;
    virtual ~VideoRenderer() = default;
    VideoRenderer(const VideoRenderer&) = delete;
    VideoRenderer& operator=(const VideoRenderer&) = delete;

    // Window's thread, while the graph connects, before any frame: the size of every frame
    // to come. A failure refuses the connection. The base keeps the format.
    virtual HRESULT SetMediaType(const VideoFormat& format);

    VideoFormat GetFormat() const;

    // The frame lock (also usable with std::lock_guard through lock/unlock).
    void LockFrame() { frameLock_.lock(); }
    void UnlockFrame() { frameLock_.unlock(); }
    void lock() { LockFrame(); }
    void unlock() { UnlockFrame(); }

    // Under the frame lock: the newest frame, null before the first. Its rows are
    // GetFramePitch() bytes apart; the serial grows with every frame delivered.
    const std::uint8_t* GetFrame() const;
    int GetFramePitch() const { return pitch_; }
    std::uint64_t GetFrameSerial() const { return serial_; }

    // Window's thread, without the frame lock: the newest frame and its serial (null and 0
    // before the first), kept for this thread until its next call even as newer frames come.
    const std::uint8_t* TakeNewestFrame(std::uint64_t& serial);

private:
    friend class FilterGraph;
    // Streaming thread: the buffer the next frame is written into, outside the lock.
    std::uint8_t* BeginFrame();
    // Streaming thread: makes the frame written since BeginFrame the newest one.
    void DeliverFrame();
    // Under frameLock_: whether the window's thread holds the newest frame. Taking a frame
    // gives it the newest serial and each delivery a newer one, so the serials tell.
    bool NewestTaken() const { return serial_ != 0 && takenSerial_ == serial_; }

    std::mutex frameLock_;
    VideoFormat format_;
    int pitch_ = 0;
    // Under frameLock_: the newest frame, unless the window's thread has taken it (then this is
    // the buffer it gave back, and the newest is in taken_).
    std::vector<std::uint8_t> newest_;
    std::uint64_t serial_ = 0;
    std::vector<std::uint8_t> back_; // streaming thread only
    // Written under frameLock_ by the window's thread, read by it without the lock.
    std::vector<std::uint8_t> taken_;
    std::uint64_t takenSerial_ = 0;
};

} // namespace dshow
