// Vertex buffers: write-only, default pool, created for a fixed vertex count.
#include "render/qrDXVertexBuffer.h"

#include <algorithm>
#include <cstring>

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

unsigned qrDXVertexBuffer::Lock(qrDeviceVertex** vertices, unsigned count) {
    if (!buffer_ || !vertices) return 0;
    const unsigned locked = count == 0 ? count_ : std::min(count, count_);
    void* data = nullptr;
    // Size 0 is the whole buffer to the device.
    const UINT bytes = locked == count_ ? 0 : static_cast<UINT>(locked * sizeof(qrDeviceVertex));
    if (FAILED(buffer_->Lock(0, bytes, &data, 0))) return 0;
    *vertices = static_cast<qrDeviceVertex*>(data);
    return locked;
}

void qrDXVertexBuffer::Unlock() {
    if (buffer_) buffer_->Unlock();
}

bool qrDXVertexBuffer::Bind(IDirect3DDevice9* device) {
    if (!device) return false;
    device->SetFVF(kDeviceVertexFVF);
    return SUCCEEDED(device->SetStreamSource(0, buffer_, 0, 32));
}

static_assert(sizeof(qrColor) == 4 * sizeof(float), "colours are compared as their bytes");

// Only the vertices given go to the device: a batch sized for thousands that holds a frame's
// sixteen uploads sixteen. Shapes give their vertices one colour, so a colour is packed once for
// each run of vertices that share it.
void qrDXVertexBuffer::UploadVertices(const std::vector<qrGeometryVertex>& vertices) {
    if (vertices.empty()) return;
    qrDeviceVertex* out = nullptr;
    const unsigned count = Lock(&out, static_cast<unsigned>(std::min<std::size_t>(vertices.size(), count_)));
    if (count == 0) return;
    qrColor packedFrom = vertices[0].color;
    D3DCOLOR packed = packedFrom.ToARGB();
    for (unsigned i = 0; i < count; ++i) {
        const qrGeometryVertex& in = vertices[i];
        if (std::memcmp(&in.color, &packedFrom, sizeof(qrColor)) != 0) {
            packedFrom = in.color;
            packed = packedFrom.ToARGB();
        }
        out[i] = qrDeviceVertex{in.x, in.y, in.z, packed, in.u, in.v, in.maskU, in.maskV};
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
