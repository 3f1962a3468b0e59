// Saved-game pictures: the stage drawn into render targets, handed to a texture and encoded, and
// a drawn picture read back once, then encoded and reduced and encoded, the two at once.
#include "saves/vylThumbnailCache.h"

#include <algorithm>
#include <future>
#include <vector>

#include "app/qrApplication.h"
#include "assets/qrTexture.h"
#include "core/WorkerPool.h"
#include "platform/d3d9/d3dx9.h"
#include "render/qrDXRenderSurface.h"
#include "render/qrDirectXDevice.h"
#include "render/qrPrimitiveBatch.h"
#include "scene/qrObject.h"
#include "story/vylPageBackground.h"
#include "story/vylRenderTarget.h"

namespace {

constexpr unsigned kCacheWidth = 44;
constexpr unsigned kCacheHeight = 33;

// A reference the scope lets go of.
template <class Interface>
class Held {
public:
    Held() = default;
    ~Held() {
        if (held_) held_->Release();
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    Interface** Out() { return &held_; }
    Interface* Get() const { return held_; }

private:
    Interface* held_ = nullptr;
};

// The surface within width x height as a PNG file; false when it cannot be read or encoded.
bool EncodeSurfaceArea(IDirect3DSurface9* surface, unsigned width, unsigned height, std::string& png) {
    const RECT area{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    Held<ID3DXBuffer> file;
    if (FAILED(D3DXSaveSurfaceToFileInMemory(file.Out(), D3DXIFF_PNG, surface, nullptr, &area)) ||
        !file.Get())
        return false;
    png.assign(static_cast<const char*>(file.Get()->GetBufferPointer()), file.Get()->GetBufferSize());
    return true;
}

// The texture's level 0 within width x height as a PNG file; false when it cannot be read or
// encoded.
bool EncodeLevel(IDirect3DTexture9* texture, unsigned width, unsigned height, std::string& png) {
    Held<IDirect3DSurface9> level;
    return texture && SUCCEEDED(texture->GetSurfaceLevel(0, level.Out())) &&
           EncodeSurfaceArea(level.Get(), width, height, png);
}

// The surface's used area as a PNG file: the size asked for, unless the device made the surface
// smaller (no larger than its back buffer).
bool EncodeSurface(qrDXRenderSurface& surface, std::string& png) {
    return EncodeLevel(surface.GetTexture(), surface.GetWidth(), surface.GetHeight(), png);
}

// Draws the stage into each target, scaled to the target's width and centred, in one scene when
// it can begin. The scene leaves the back buffer alone: clearing it would cost more than the
// pictures. The object's scale and position are its own again afterwards.
void DrawStage(const std::vector<std::unique_ptr<vylRenderTarget>>& targets, qrObject& object,
               const qrVector2& stage, const vylPageBackground* background, qrPrimitiveBatch* extra) {
    qrApplication* application = qrApplication::GetCurrent();
    if (!application || !application->BeginOffscreenScene()) return;
    const float savedScale = object.GetScale();
    const qrVector2 savedPosition = object.GetPosition();
    for (const auto& target : targets) {
        if (!target) continue;
        const float scale = target->GetWidth() / stage.x;
        object.SetScale(scale);
        object.SetPosition(qrVector2{-stage.x * scale / 2.0f, -stage.y * scale / 2.0f});
        target->BeginRenderAspect(stage.x / stage.y);
        if (background && background->GetTexture()) {
            const qrObject* camera = object.FindChild("Camera");
            qrMatrix world;
            (camera ? camera : &object)->GetWorldMatrix(world);
            background->Draw(stage, &world);
        }
        if (extra) extra->Draw();
        object.Render();
        target->EndRender();
    }
    object.SetScale(savedScale);
    object.SetPosition(savedPosition);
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
    std::string picture;
    const Picture one{width, height, png || slot != -1 ? &picture : nullptr, texture};
    if (!RenderPictures(object, background, std::span(&one, 1), extra)) return false;
    if (picture.empty()) return true;
    if (slot != -1)
        Store(slot, std::move(picture));
    else
        *png = std::move(picture);
    return true;
}

bool vylThumbnailCache::RenderPictures(qrObject* object, const vylPageBackground* background,
                                       std::span<const Picture> pictures, qrPrimitiveBatch* extra) {
    if (!object || pictures.empty()) return false;
    const qrVector2 stage = object->GetSize();
    if (stage.x <= 0.0f || stage.y <= 0.0f) return false;
    const D3DCOLOR clear = background ? background->GetColor().ToARGB() : 0xFF000000u;
    // Null where a picture cannot be drawn.
    std::vector<std::unique_ptr<vylRenderTarget>> targets;
    bool all = true;
    for (const Picture& picture : pictures) {
        std::unique_ptr<vylRenderTarget> target;
        // A picture keeps its size however small the window (a small canvas, a window made
        // small): bounded by it, the texture's picture would shrink below the list's picture,
        // which is reduced from it.
        if (picture.width > 0 && picture.height > 0)
            target = std::make_unique<vylRenderTarget>(picture.width, picture.height, clear,
                                                       qrDXRenderSurface::Bound::kTextureLimits);
        if (target && (!target->CanRender() || !target->GetSurface())) target.reset();
        all = all && target;
        targets.push_back(std::move(target));
    }
    if (std::none_of(targets.begin(), targets.end(), [](const auto& target) { return target != nullptr; }))
        return false;
    DrawStage(targets, *object, stage, background, extra);

    for (std::size_t i = 0; i < pictures.size(); ++i) {
        if (!targets[i]) continue;
        qrDXRenderSurface* surface = targets[i]->GetSurface();
        if (pictures[i].texture) {
            pictures[i].texture->AttachDeviceTexture(surface, true);
            targets[i]->DetachSurface();
        }
        std::string png;
        if (pictures[i].png && EncodeSurface(*surface, png)) *pictures[i].png = std::move(png);
    }
    return all;
}

bool vylThumbnailCache::EncodeWithReduced(const qrTexture& texture, unsigned width, unsigned height,
                                          std::string& png, std::string& reducedPng) {
    IDirect3DTexture9* picture = texture.GetD3DTexture();
    IDirect3DDevice9* device = qrDirectXDevice::Exists() ? qrDirectXDevice::Instance()->GetDevice() : nullptr;
    const auto drawnWidth = static_cast<unsigned>(std::max(texture.GetWidth(), 0));
    const auto drawnHeight = static_cast<unsigned>(std::max(texture.GetHeight(), 0));
    if (!picture || !device || width == 0 || height == 0 || width > drawnWidth || height > drawnHeight)
        return false;
    Held<IDirect3DSurface9> level;
    D3DSURFACE_DESC desc{};
    if (FAILED(picture->GetSurfaceLevel(0, level.Out())) || FAILED(level.Get()->GetDesc(&desc))) return false;
    // The picture in memory, which the encoder's thread may read while this one reads it too.
    auto drawn = std::make_shared<Held<IDirect3DSurface9>>();
    auto reduced = std::make_shared<Held<IDirect3DSurface9>>();
    if (FAILED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                   drawn->Out(), nullptr)) ||
        FAILED(device->GetRenderTargetData(level.Get(), drawn->Get())) ||
        FAILED(device->CreateOffscreenPlainSurface(width, height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM,
                                                   reduced->Out(), nullptr)))
        return false;
    const RECT area{0, 0, static_cast<LONG>(drawnWidth), static_cast<LONG>(drawnHeight)};
    auto task = std::make_shared<std::packaged_task<std::string()>>([drawn, reduced, area, width, height] {
        std::string encoded;
        if (SUCCEEDED(D3DXLoadSurfaceFromSurface(reduced->Get(), nullptr, nullptr, drawn->Get(), nullptr,
                                                 &area, D3DX_FILTER_TRIANGLE, 0)))
            EncodeSurfaceArea(reduced->Get(), width, height, encoded);
        return encoded;
    });
    std::future<std::string> small = task->get_future();
    if (!encoder_) encoder_ = std::make_unique<WorkerPool>(1);
    encoder_->Submit([task] { (*task)(); });
    std::string large;
    const bool encoded = EncodeSurfaceArea(drawn->Get(), drawnWidth, drawnHeight, large);
    std::string smallPng;
    try {
        smallPng = small.get();
    } catch (const std::exception&) {
        smallPng.clear();
    }
    if (!encoded || smallPng.empty()) return false;
    png = std::move(large);
    reducedPng = std::move(smallPng);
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
