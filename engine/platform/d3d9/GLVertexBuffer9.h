// A Direct3D vertex buffer over a GL buffer object. Locks hand out a CPU copy; unlock uploads
// the locked range (a discarding lock of the whole buffer orphans the old storage first).
#pragma once

#include <vector>

#include "platform/d3d9/GLCommon.h"

namespace d3d9 {

class GLDevice9;

class GLVertexBuffer9 final : public RefCounted<IDirect3DVertexBuffer9> {
public:
    GLVertexBuffer9(GLDevice9* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
    ~GLVertexBuffer9() override;

    HRESULT GetDevice(IDirect3DDevice9** device) override;
    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override;
    HRESULT Unlock() override;
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override;

    GLuint Name() const { return name_; }
    UINT Length() const { return length_; }
    // What was last written into the buffer (the GL buffer holds the same).
    const std::uint8_t* Bytes() const { return shadow_.data(); }

private:
    GLDevice9* device_;
    UINT length_;
    DWORD usage_;
    DWORD fvf_;
    D3DPOOL pool_;
    GLuint name_ = 0;
    std::vector<std::uint8_t> shadow_;
    bool locked_ = false;
    UINT lockOffset_ = 0;
    UINT lockSize_ = 0;
    bool discard_ = false;
};

} // namespace d3d9
