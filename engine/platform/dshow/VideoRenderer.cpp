// Triple-buffered frame hand-over from the streaming thread to the window's thread: one buffer
// being written, the newest frame, and the one the window's thread is uploading.
#include "platform/dshow/VideoRenderer.h"

namespace dshow {

HRESULT VideoRenderer::SetMediaType(const VideoFormat& format) {
    if (format.width <= 0 || format.height <= 0) return E_INVALIDARG;
    const std::lock_guard<std::mutex> lock(frameLock_);
    format_ = format;
    pitch_ = format.width * 4;
    newest_.clear();
    back_.clear();
    taken_.clear();
    serial_ = 0;
    takenSerial_ = 0;
    return S_OK;
}

VideoFormat VideoRenderer::GetFormat() const {
    return format_;
}

const std::uint8_t* VideoRenderer::GetFrame() const {
    if (serial_ == 0) return nullptr;
    return NewestTaken() ? taken_.data() : newest_.data();
}

const std::uint8_t* VideoRenderer::TakeNewestFrame(std::uint64_t& serial) {
    {
        const std::lock_guard<std::mutex> lock(frameLock_);
        if (serial_ != 0 && !NewestTaken()) {
            newest_.swap(taken_);
            takenSerial_ = serial_;
        }
    }
    serial = takenSerial_;
    return takenSerial_ == 0 ? nullptr : taken_.data();
}

std::uint8_t* VideoRenderer::BeginFrame() {
    back_.resize(static_cast<std::size_t>(pitch_) * static_cast<std::size_t>(format_.height));
    return back_.data();
}

void VideoRenderer::DeliverFrame() {
    const std::lock_guard<std::mutex> lock(frameLock_);
    newest_.swap(back_);
    ++serial_;
}

} // namespace dshow
