// Double-buffered frame hand-over from the streaming thread to the window's thread.
#include "platform/dshow/VideoRenderer.h"

namespace dshow {

HRESULT VideoRenderer::SetMediaType(const VideoFormat& format) {
    if (format.width <= 0 || format.height <= 0) return E_INVALIDARG;
    const std::lock_guard<std::mutex> lock(frameLock_);
    format_ = format;
    pitch_ = format.width * 4;
    front_.clear();
    back_.clear();
    serial_ = 0;
    return S_OK;
}

VideoFormat VideoRenderer::GetFormat() const {
    return format_;
}

const std::uint8_t* VideoRenderer::GetFrame() const {
    return serial_ == 0 ? nullptr : front_.data();
}

std::uint8_t* VideoRenderer::BeginFrame() {
    back_.resize(static_cast<std::size_t>(pitch_) * static_cast<std::size_t>(format_.height));
    return back_.data();
}

void VideoRenderer::DeliverFrame() {
    const std::lock_guard<std::mutex> lock(frameLock_);
    front_.swap(back_);
    ++serial_;
}

} // namespace dshow
