// Saved-game pictures: the stage drawn into a render target, handed to a texture and encoded.
#include "saves/vylThumbnailCache.h"

#include "app/qrApplication.h"
#include "assets/qrTexture.h"
#include "platform/d3d9/d3dx9.h"
#include "render/qrDXRenderSurface.h"
#include "render/qrPrimitiveBatch.h"
#include "scene/qrObject.h"
#include "story/vylPageBackground.h"
#include "story/vylRenderTarget.h"

namespace {

constexpr unsigned kCacheWidth = 44;
constexpr unsigned kCacheHeight = 33;

// The surface's used area as a PNG file; false when it cannot be read or encoded.
bool EncodeSurface(qrDXRenderSurface& surface, std::string& png) {
    IDirect3DTexture9* texture = surface.GetTexture();
    IDirect3DSurface9* level = nullptr;
    if (!texture || FAILED(texture->GetSurfaceLevel(0, &level))) return false;
    // The size asked for, unless the device made the surface smaller (no larger than its
    // back buffer).
    const RECT area{0, 0, static_cast<LONG>(surface.GetWidth()), static_cast<LONG>(surface.GetHeight())};
    ID3DXBuffer* file = nullptr;
    const HRESULT saved = D3DXSaveSurfaceToFileInMemory(&file, D3DXIFF_PNG, level, nullptr, &area);
    level->Release();
    if (FAILED(saved) || !file) return false;
    png.assign(static_cast<const char*>(file->GetBufferPointer()), file->GetBufferSize());
    file->Release();
    return true;
}

// Draws the stage into the target, when a scene can begin.
void DrawStage(vylRenderTarget& target, qrObject& object, const qrVector2& stage,
               const vylPageBackground* background, qrPrimitiveBatch* extra) {
    qrApplication* application = qrApplication::GetCurrent();
    if (!application || !application->BeginScene()) return;
    target.BeginRenderAspect(stage.x / stage.y);
    if (background && background->GetTexture()) {
        const qrObject* camera = object.FindChild("Camera");
        qrMatrix world;
        (camera ? camera : &object)->GetWorldMatrix(world);
        background->Draw(stage, &world);
    }
    if (extra) extra->Draw();
    object.Render();
    target.EndRender();
    application->EndScene();
}

} // namespace

vylThumbnailCache::vylThumbnailCache()
    : target_(std::make_unique<vylRenderTarget>(kCacheWidth, kCacheHeight, 0xFFFFFFFFu)) {}

vylThumbnailCache::~vylThumbnailCache() {
    Clear();
}

bool vylThumbnailCache::Render(qrObject* object, const vylPageBackground* background, int slot,
                               unsigned width, unsigned height, std::string* png, qrTexture* texture,
                               qrPrimitiveBatch* extra) {
    if (!object || width == 0 || height == 0) return false;
    const qrVector2 stage = object->GetSize();
    if (stage.x <= 0.0f || stage.y <= 0.0f) return false;
    const D3DCOLOR clear = background ? background->GetColor().ToARGB() : 0xFF000000u;
    vylRenderTarget target(width, height, clear);
    qrDXRenderSurface* surface = target.GetSurface();
    if (!target.CanRender() || !surface) return false;

    const float savedScale = object->GetScale();
    const qrVector2 savedPosition = object->GetPosition();
    const float scale = static_cast<float>(width) / stage.x;
    object->SetScale(scale);
    object->SetPosition(qrVector2{-stage.x * scale / 2.0f, -stage.y * scale / 2.0f});
    DrawStage(target, *object, stage, background, extra);
    object->SetScale(savedScale);
    object->SetPosition(savedPosition);

    if (texture) {
        texture->AttachDeviceTexture(surface, true);
        target.DetachSurface();
    }
    if (png || slot != -1) {
        std::string picture;
        if (EncodeSurface(*surface, picture)) {
            if (slot != -1)
                Store(slot, std::move(picture));
            else
                *png = std::move(picture);
        }
    }
    return true;
}

void vylThumbnailCache::Store(int slot, std::string png) {
    pictures_[slot] = std::move(png);
    Notify(&qrObserver<vylThumbnailCache>::OnThumbnailStored, slot);
}

const std::string* vylThumbnailCache::Find(int slot) const {
    const auto found = pictures_.find(slot);
    return found == pictures_.end() ? nullptr : &found->second;
}

void vylThumbnailCache::Clear() {
    pictures_.clear();
}
