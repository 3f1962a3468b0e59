// Vertex buffers: a CPU copy of the whole buffer takes the writes of a lock; unlock sends the
// locked range to the GL buffer object.
#include "platform/d3d9/GLVertexBuffer9.h"

#include "platform/d3d9/GLDevice9.h"

namespace d3d9 {

GLVertexBuffer9::GLVertexBuffer9(GLDevice9* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : device_(device), length_(length), usage_(usage), fvf_(fvf), pool_(pool), shadow_(length, 0) {
    glGenBuffers(1, &name_);
    glBindBuffer(GL_ARRAY_BUFFER, name_);
    glBufferData(GL_ARRAY_BUFFER, length, nullptr, GL_DYNAMIC_DRAW);
    device_->ResourceCreated(pool_, 0);
}

GLVertexBuffer9::~GLVertexBuffer9() {
    device_->ForgetBuffer(name_);
    glDeleteBuffers(1, &name_);
    device_->ResourceDestroyed(pool_, 0);
}

HRESULT GLVertexBuffer9::GetDevice(IDirect3DDevice9** device) {
    if (!device) return D3DERR_INVALIDCALL;
    device_->AddRef();
    *device = device_;
    return D3D_OK;
}

HRESULT GLVertexBuffer9::Lock(UINT offset, UINT size, void** data, DWORD flags) {
    if (!data || locked_ || offset > length_) return D3DERR_INVALIDCALL;
    if (size == 0) size = length_ - offset;
    if (size > length_ - offset) return D3DERR_INVALIDCALL;
    locked_ = true;
    lockOffset_ = offset;
    lockSize_ = size;
    discard_ = (flags & D3DLOCK_DISCARD) != 0;
    *data = shadow_.data() + offset;
    return D3D_OK;
}

HRESULT GLVertexBuffer9::Unlock() {
    if (!locked_) return D3DERR_INVALIDCALL;
    locked_ = false;
    if (lockSize_ == 0) return D3D_OK;
    glBindBuffer(GL_ARRAY_BUFFER, name_);
    if (discard_ || (lockOffset_ == 0 && lockSize_ == length_)) {
        // Whole-buffer writes orphan the old storage instead of waiting for draws that use it.
        glBufferData(GL_ARRAY_BUFFER, length_, shadow_.data(), GL_DYNAMIC_DRAW);
    } else {
        glBufferSubData(GL_ARRAY_BUFFER, lockOffset_, lockSize_, shadow_.data() + lockOffset_);
    }
    return D3D_OK;
}

HRESULT GLVertexBuffer9::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
    if (!desc) return D3DERR_INVALIDCALL;
    *desc = D3DVERTEXBUFFER_DESC{};
    desc->Usage = usage_;
    desc->Pool = pool_;
    desc->Size = length_;
    desc->FVF = fvf_;
    return D3D_OK;
}

} // namespace d3d9
