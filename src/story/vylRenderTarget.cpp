// Off-screen render targets: the surface, its quad and the device state around a render.
#include "story/vylRenderTarget.h"

#include "render/qrDXRenderSurface.h"
#include "render/qrDXVertexBuffer.h"
#include "render/qrDirectXDevice.h"

namespace {

// Truncation toward zero, as the quad's corners and the viewport's offset are computed.
float Truncated(float value) {
    return static_cast<float>(static_cast<int>(value));
}

} // namespace

// Each early return leaves the remaining pointers null, and the other methods test for that.
// Observing both resources lets OnResourceDestroyed clear a pointer when its resource is deleted
// elsewhere.
vylRenderTarget::vylRenderTarget(unsigned width, unsigned height, D3DCOLOR clearColor,
                                 qrDXRenderSurface::Bound bound)
    : width_(static_cast<float>(width)), height_(static_cast<float>(height)) {
    if (!qrDirectXDevice::Exists()) return;
    qrDirectXDevice* owner = qrDirectXDevice::Instance();
    device_ = owner->GetDevice();
    surface_ = owner->CreateRenderSurface(width, height, clearColor, bound);
    if (surface_) surface_->AddObserver(this);
    quad_ = owner->CreateVertexBuffer(4);
    if (!quad_) return;
    quad_->AddObserver(this);
    BuildQuad();
}

// The target owns whatever it still points to. It stops observing before each delete, so the
// deletion does not call back into a target that is being destroyed.
vylRenderTarget::~vylRenderTarget() {
    if (quad_) {
        quad_->RemoveObserver(this);
        delete quad_;
    }
    if (surface_) {
        surface_->RemoveObserver(this);
        delete surface_;
    }
}

void vylRenderTarget::BuildQuad() {
    if (!quad_) return;
    qrDeviceVertex* vertices = nullptr;
    if (quad_->Lock(&vertices) < 4 || !vertices) return;
    // The half-unit shift lines texels up with pixel centres in Direct3D 9. A width of 800 gives
    // -400.5 to 399.5.
    const float left = Truncated(-width_ / 2.0f) - 0.5f;
    const float right = Truncated(width_ / 2.0f) - 0.5f;
    const float top = Truncated(-height_ / 2.0f) - 0.5f;
    const float bottom = Truncated(height_ / 2.0f) - 0.5f;
    const qrDeviceVertex corners[4] = {
        {left, top, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f, 0.0f, 0.0f},
        {right, top, 0.0f, 0xFFFFFFFFu, 1.0f, 0.0f, 0.0f, 0.0f},
        {right, bottom, 0.0f, 0xFFFFFFFFu, 1.0f, 1.0f, 0.0f, 0.0f},
        {left, bottom, 0.0f, 0xFFFFFFFFu, 0.0f, 1.0f, 0.0f, 0.0f},
    };
    for (int i = 0; i < 4; ++i)
        vertices[i] = corners[i];
    quad_->Unlock();
}

bool vylRenderTarget::CanRender() const {
    return device_ && surface_ && surface_->GetTexture();
}

void vylRenderTarget::BeginRender() {
    if (!CanRender()) return;
    // The negative height flips the y axis so that y grows downwards, matching the quad, whose top
    // edge has the negative y.
    Begin(static_cast<float>(surface_->GetWidth()), -static_cast<float>(surface_->GetHeight()));
}

void vylRenderTarget::BeginRenderAspect(float aspect) {
    if (!CanRender()) return;
    const float width = static_cast<float>(surface_->GetWidth());
    // A width of 800 with an aspect of 1.6 gives a height of 500, negated as in BeginRender. The
    // aspect is a divisor and must not be zero.
    Begin(width, -(width / aspect));
    // Set only after Begin has saved the caller's world transform, or EndRender would restore the
    // identity instead.
    qrMatrix identity;
    D3DXMatrixIdentity(&identity);
    device_->SetTransform(D3DTS_WORLD, &identity);
}

void vylRenderTarget::Begin(float projectionWidth, float projectionHeight) {
    // There is one set of saved state per target, so a second Begin before EndRender would
    // overwrite the caller's values.
    device_->GetTransform(D3DTS_PROJECTION, &savedProjection_);
    device_->GetTransform(D3DTS_WORLD, &savedWorld_);
    device_->GetViewport(&savedViewport_);
    // Making the surface the target resets the viewport to the whole texture, so the used
    // area is set afterwards.
    surface_->Begin();
    const unsigned usedWidth = surface_->GetWidth();
    const unsigned usedHeight = surface_->GetHeight();
    D3DVIEWPORT9 viewport{};
    // Half of the unused texture width goes on the left: 800 used of 1024 gives an X of 112.
    viewport.X = static_cast<DWORD>((surface_->GetActualWidth() - usedWidth) / 2);
    viewport.Y = static_cast<DWORD>((surface_->GetActualHeight() - usedHeight) / 2);
    viewport.Width = usedWidth;
    viewport.Height = usedHeight;
    viewport.MinZ = 0.0f;
    viewport.MaxZ = 1.0f;
    device_->SetViewport(&viewport);
    qrMatrix projection;
    // The near plane is 100 and the far plane 0, so depth runs backwards: z 100 maps to depth 0
    // and z 0 to depth 1.
    D3DXMatrixOrthoLH(&projection, projectionWidth, projectionHeight, 100.0f, 0.0f);
    device_->SetTransform(D3DTS_PROJECTION, &projection);
}

void vylRenderTarget::EndRender() {
    if (!CanRender()) return;
    // Comes before the restores because a change of render target resets the viewport in Direct3D
    // 9.
    surface_->End();
    device_->SetTransform(D3DTS_WORLD, &savedWorld_);
    device_->SetTransform(D3DTS_PROJECTION, &savedProjection_);
    device_->SetViewport(&savedViewport_);
}

IDirect3DTexture9* vylRenderTarget::GetTexture() const {
    return surface_ ? surface_->GetTexture() : nullptr;
}

void vylRenderTarget::DetachSurface() {
    // Without this, a surface that outlives the target would still notify it. Afterwards CanRender
    // is false and the destructor leaves the surface alone.
    if (surface_) surface_->RemoveObserver(this);
    surface_ = nullptr;
}

void vylRenderTarget::OnResourceDestroyed(qrHardwareResource* resource) {
    // Only forgets the pointer, since the resource is already being destroyed; the destructor
    // would otherwise delete it a second time.
    if (resource == surface_) surface_ = nullptr;
    if (resource == quad_) quad_ = nullptr;
}

void vylRenderTarget::OnResourceRestored(qrHardwareResource* resource) {
    if (resource == quad_) BuildQuad();
}
