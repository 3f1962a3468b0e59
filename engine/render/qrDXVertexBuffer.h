// A Direct3D vertex buffer of qrDeviceVertex, the one vertex format of the engine: position,
// ARGB colour, texture coordinates and mask coordinates (stride 32), filled from the CPU
// vertices (qrGeometryVertex). A reset rebuilds the
// buffer empty at the same size; its owner refills it.
#pragma once

#include <vector>

#include "platform/d3d9/d3d9.h"
#include "render/qrGeometryVertex.h"
#include "render/qrHardwareResource.h"

struct qrDeviceVertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    D3DCOLOR color = 0;
    float u = 0.0f;
    float v = 0.0f;
    float maskU = 0.0f;
    float maskV = 0.0f;
};
static_assert(sizeof(qrDeviceVertex) == 32, "the device reads vertices with a stride of 32");

// D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX2
constexpr DWORD kDeviceVertexFVF = 0x242;

class qrDXVertexBuffer : public qrHardwareResource {
public:
    // Throws qrHardwareException when the device cannot create the buffer.
    qrDXVertexBuffer(IDirect3DDevice9* device, unsigned count);
    ~qrDXVertexBuffer() override;

    // Locks the first `count` vertices (the whole buffer for 0, or for more than it holds); how
    // many are locked, or 0 when there is no buffer or the lock fails.
    unsigned Lock(qrDeviceVertex** vertices, unsigned count = 0);
    void Unlock();
    // Sets the vertex format and stream 0 to this buffer.
    bool Bind(IDirect3DDevice9* device);
    // Converts and writes as many vertices as the buffer holds (colours packed, coordinates as
    // given) from the first on, and sends only those to the device; a failed lock writes nothing.
    void UploadVertices(const std::vector<qrGeometryVertex>& vertices);

    void Release() override;
    void OnDeviceLost() override;
    void OnDeviceReset() override;
    unsigned GetMemorySize() const override { return count_ * 32; }
    const char* GetTypeName() const override { return "Vertex buffer"; }

    IDirect3DVertexBuffer9* GetBuffer() const { return buffer_; }
    IDirect3DDevice9* GetDevice() const { return device_; }
    unsigned GetVertexCount() const { return count_; }

private:
    void CreateBuffer(IDirect3DDevice9* device, unsigned count);
    void FreeBuffer();

    IDirect3DVertexBuffer9* buffer_ = nullptr;
    IDirect3DDevice9* device_ = nullptr;
    unsigned count_ = 0;
};
