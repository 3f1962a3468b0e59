// Mesh transitions: the vertex buffer, texture coordinates of the captured page and the strip.
#include "story/transitions/vylMeshTransition.h"

#include <algorithm>

#include "assets/qrTexture.h"
#include "render/qrDXRenderSurface.h"
#include "render/qrDirectXDevice.h"
#include "story/vylRenderTarget.h"

// Keeps a transition's mesh in one device vertex buffer and redraws it as the time moves. Update
// advances the time and calls the derived BuildMesh, which hands its vertices to WriteVertices;
// Render then draws the strip with the outgoing page on stage 0. CaptureFirstPage supplies the
// sizes that TextureCoord divides by, so a mesh built before it has all its texture coordinates at
// (0, 0). The object observes its buffer: a destroyed one is forgotten, a restored one is written
// again.
vylMeshTransition::vylMeshTransition(int flags)
    : vylPageTransition(flags), device_(qrDirectXDevice::CurrentDevice()) {}

vylMeshTransition::~vylMeshTransition() {
    DeleteBuffer();
}

void vylMeshTransition::DeleteBuffer() {
    if (!buffer_) return;
    // Observing ends before the delete, so the buffer's destruction does not call back into this
    // object, which may itself be in its destructor.
    buffer_->RemoveObserver(this);
    delete buffer_;
    buffer_ = nullptr;
    count_ = 0;
}

void vylMeshTransition::CreateVertexBuffer(int count) {
    // Without a device the old buffer and its count stay as they are.
    if (!device_ || !qrDirectXDevice::Exists()) return;
    DeleteBuffer();
    buffer_ =
        count > 0 ? qrDirectXDevice::Instance()->CreateVertexBuffer(static_cast<unsigned>(count)) : nullptr;
    if (!buffer_) return;
    buffer_->AddObserver(this);
    // The count comes from the buffer, not the request, because Render derives its triangle count
    // from it.
    count_ = static_cast<int>(buffer_->GetVertexCount());
}

void vylMeshTransition::Update(float dt) {
    vylPageTransition::Update(dt);
    BuildMesh();
}

void vylMeshTransition::CaptureFirstPage(vylRenderTarget* target) {
    vylPageTransition::CaptureFirstPage(target);
    // A null target leaves the sizes of the last capture in place.
    if (!target) return;
    const qrDXRenderSurface* surface = target->GetSurface();
    if (!surface) {
        SetPageSize(0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    SetPageSize(static_cast<float>(surface->GetWidth()), static_cast<float>(surface->GetHeight()),
                static_cast<float>(surface->GetActualWidth()),
                static_cast<float>(surface->GetActualHeight()));
}

void vylMeshTransition::SetPageSize(float width, float height, float textureWidth, float textureHeight) {
    pageWidth_ = width;
    pageHeight_ = height;
    textureWidth_ = textureWidth;
    textureHeight_ = textureHeight;
    x0_ = 0.0f;
    y0_ = 0.0f;
    x1_ = width;
    y1_ = height;
}

qrVector2 vylMeshTransition::TextureCoord(float x, float y) const {
    // Guards the division. With an 800-pixel page in a 1024-pixel texture, x = 800 gives u =
    // 0.78125, the page's right edge rather than the texture's.
    if (textureWidth_ == 0.0f || textureHeight_ == 0.0f) return qrVector2{0.0f, 0.0f};
    return qrVector2{x / textureWidth_, y / textureHeight_};
}

qrDeviceVertex vylMeshTransition::Vertex(float x, float y, D3DCOLOR color) const {
    const qrVector2 uv = TextureCoord(x, y);
    qrDeviceVertex vertex;
    vertex.x = x;
    vertex.y = y;
    vertex.z = 0.0f;
    vertex.color = color;
    vertex.u = uv.x;
    vertex.v = uv.y;
    return vertex;
}

void vylMeshTransition::MapToPage(qrDeviceVertex* vertices, int count) const {
    for (int i = 0; i < count; ++i) {
        const qrVector2 uv = TextureCoord(vertices[i].x, vertices[i].y);
        vertices[i].u = uv.x;
        vertices[i].v = uv.y;
    }
}

void vylMeshTransition::WriteVertices(const qrDeviceVertex* vertices, int count) {
    if (!buffer_) return;
    qrDeviceVertex* out = nullptr;
    const unsigned capacity = buffer_->Lock(&out);
    if (capacity == 0) return;
    // A negative count becomes 0 before the cast; as a huge unsigned it would let the capacity win
    // and the loop read past `vertices`.
    const unsigned written = std::min(capacity, static_cast<unsigned>(std::max(count, 0)));
    for (unsigned i = 0; i < written; ++i)
        out[i] = vertices[i];
    buffer_->Unlock();
}

void vylMeshTransition::SetStageTexture(const qrTexture* page) const {
    device_->SetTexture(0, page ? page->GetD3DTexture() : nullptr);
}

void vylMeshTransition::Render() {
    if (!CanDraw()) return;
    DrawScope scope(device_);
    SetStageTexture(GetFirstPage());
    if (!buffer_->Bind(device_)) return;
    // A strip of n vertices makes n - 2 triangles: 6 give 4.
    device_->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, static_cast<UINT>(count_ - 2));
}

void vylMeshTransition::OnResourceDestroyed(qrHardwareResource* resource) {
    if (resource != buffer_) return;
    // The pointer is only dropped, not deleted, since the buffer is already being destroyed.
    buffer_ = nullptr;
    count_ = 0;
}

void vylMeshTransition::OnResourceRestored(qrHardwareResource* resource) {
    if (resource == buffer_) BuildMesh();
}

vylMeshTransition::DrawScope::DrawScope(IDirect3DDevice9* device) : device_(device) {
    device_->GetSamplerState(0, D3DSAMP_ADDRESSU, &addressU_);
    device_->GetSamplerState(0, D3DSAMP_ADDRESSV, &addressV_);
    // Clamping keeps filtering at the page's edges from blending in texels of the opposite edge.
    device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device_->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
}

vylMeshTransition::DrawScope::~DrawScope() {
    device_->SetTexture(0, nullptr);
    device_->SetSamplerState(0, D3DSAMP_ADDRESSU, addressU_);
    device_->SetSamplerState(0, D3DSAMP_ADDRESSV, addressV_);
}
