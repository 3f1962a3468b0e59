// Vertex buffers: write-only, default pool, created for a fixed vertex count.
#include "render/qrDXVertexBuffer.h"

#include <algorithm>

#include "core/qrDebug.h"
#include "render/qrDirectXDevice.h"
#include "render/qrHardwareException.h"

qrDXVertexBuffer::qrDXVertexBuffer(IDirect3DDevice9* device, unsigned count) {
    CreateBuffer(device, count);
}

qrDXVertexBuffer::~qrDXVertexBuffer() {
    NotifyDestroyed();
    // Not left to the device alone: an unregistered buffer must not leak either.
    FreeBuffer();
}

void qrDXVertexBuffer::CreateBuffer(IDirect3DDevice9* device, unsigned count) {
    device_ = device;
    if (!device) throw qrHardwareException("Invalid device", -1);
    const HRESULT hr = device->CreateVertexBuffer(count * 32, D3DUSAGE_WRITEONLY, kDeviceVertexFVF,
                                                  D3DPOOL_DEFAULT, &buffer_, nullptr);
    if (FAILED(hr)) {
        buffer_ = nullptr;
        if (hr == E_OUTOFMEMORY)
            throw qrHardwareException("Failed to create vertex buffer: Out of memory", hr);
        if (hr == D3DERR_OUTOFVIDEOMEMORY)
            throw qrHardwareException("Failed to create vertex buffer: Out of video memory", hr);
        if (hr == D3DERR_INVALIDCALL)
            throw qrHardwareException("Failed to create vertex buffer: Invalid call", hr);
        throw qrHardwareException("Unknown error", hr);
    }
    count_ = count;
}

void qrDXVertexBuffer::FreeBuffer() {
    if (buffer_) buffer_->Release();
    buffer_ = nullptr;
}

unsigned qrDXVertexBuffer::Lock(qrDeviceVertex** vertices) {
    if (!buffer_ || !vertices) return 0;
    void* data = nullptr;
    if (FAILED(buffer_->Lock(0, 0, &data, 0))) return 0;
    *vertices = static_cast<qrDeviceVertex*>(data);
    return count_;
}

void qrDXVertexBuffer::Unlock() {
    if (buffer_) buffer_->Unlock();
}

bool qrDXVertexBuffer::Bind(IDirect3DDevice9* device) {
    if (!device) return false;
    device->SetFVF(kDeviceVertexFVF);
    return SUCCEEDED(device->SetStreamSource(0, buffer_, 0, 32));
}

void qrDXVertexBuffer::UploadVertices(const std::vector<qrGeometryVertex>& vertices) {
    qrDeviceVertex* out = nullptr;
    const unsigned capacity = Lock(&out);
    if (capacity == 0) return;
    const std::size_t count = std::min<std::size_t>(capacity, vertices.size());
    for (std::size_t i = 0; i < count; ++i) {
        const qrGeometryVertex& in = vertices[i];
        out[i] = qrDeviceVertex{in.x, in.y, in.z, in.color.ToARGB(), in.u, in.v, in.maskU, in.maskV};
    }
    Unlock();
}

void qrDXVertexBuffer::Release() {
    FreeBuffer();
    Notify(&qrObserver<qrHardwareResource>::OnResourceReleased, this);
}

void qrDXVertexBuffer::OnDeviceLost() {
    FreeBuffer();
    Notify(&qrObserver<qrHardwareResource>::OnResourceLost, this);
}

void qrDXVertexBuffer::OnDeviceReset() {
    if (count_ != 0 && !buffer_) {
        const unsigned count = count_;
        count_ = 0;
        try {
            CreateBuffer(qrDirectXDevice::Instance()->GetDevice(), count);
        } catch (const qrHardwareException& failure) {
            qrDebug::Instance()->Error("%s", failure.what());
            return;
        }
    }
    Notify(&qrObserver<qrHardwareResource>::OnResourceRestored, this);
}
