// The engine's one Direct3D 9 device: creates it for the host window from what the adapter
// reports (logging every finding), sets the fixed render states every 2D draw relies on, keeps
// the registry of hardware resources (all created through its factories and told when the
// device is lost and reset), the current view size and the stack of render surfaces being
// drawn into. A process-wide singleton.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/qrDisplaySettings.h"
#include "core/qrMath.h"
#include "core/qrSingleton.h"
#include "platform/d3d9/d3dx9.h"
#include "render/qrDXRenderSurface.h"
#include "render/qrHardwareResource.h"

class qrDXTexture;
class qrDXVertexBuffer;
class qrDXFont;

class qrDirectXDevice : public qrSingleton<qrDirectXDevice>, public qrObserver<qrHardwareResource> {
public:
    void OnResourceDestroyed(qrHardwareResource* resource) override;
    virtual bool Init(HWND window, bool fullscreen, bool vsync, bool useDisplayModeSize,
                      const qrDisplaySettings& settings);
    virtual void Shutdown();
    virtual IDirect3DDevice9* GetDevice() { return device_; }
    // The Direct3D device of the engine's device when that exists, else null; asks without
    // creating it (a scene object made before the engine starts has no device).
    static IDirect3DDevice9* CurrentDevice() { return Exists() ? Instance()->GetDevice() : nullptr; }

    // The lost-device protocol: every resource frees its objects, the device is reset (or, when
    // that fails, created anew) and the resources rebuild. A size of 0, 0 keeps the current one.
    bool Reset(bool fullscreen, unsigned width, unsigned height);

    // The top render surface's texture size while one is being drawn into, else the view size.
    void GetViewSize(int& width, int& height) const;
    bool SetViewSize(int width, int height);
    // The frame's base world translation: -0.5 on each axis of even logical size, so pixel
    // edges fall on whole canvas coordinates. The application hands it in with its logical
    // size; (0, 0) until then. Primitive batches draw at it.
    void SetPixelOffset(const qrVector2& offset) { pixelOffset_ = offset; }
    const qrVector2& GetPixelOffset() const { return pixelOffset_; }
    void PushRenderSurface(qrDXRenderSurface* surface);
    void PopRenderSurface();

    // The most bytes the textures may hold together (pictures, render surfaces, video frames;
    // qrDXTexture::GetHeldBytes): a texture that would take them past it is refused as out of
    // video memory, after the purge of unused assets and one more try. With a software renderer
    // (a virtual machine) texture memory is the program's own, and a story's pictures could
    // otherwise ask for many gigabytes.
    static constexpr std::uint64_t kDefaultTextureBudget = 1ull << 30;
    void SetTextureBudget(std::uint64_t bytes) { textureBudget_ = bytes; }
    std::uint64_t GetTextureBudget() const { return textureBudget_; }
    // Whether a texture of `bytes` more fits the budget.
    bool HasTextureRoomFor(std::uint64_t bytes) const;

    void RegisterResource(qrHardwareResource* resource);
    unsigned GetUsedVideoMemory() const;
    void NotifyDeviceLost();
    void NotifyDeviceReset();
    void DeleteAllResources();
    bool IsRegistered(const qrHardwareResource* resource) const;
    std::size_t GetResourceCount() const { return registry_.size(); }
    // Every registered resource, in the registry's order.
    void ForEachResource(const std::function<void(qrHardwareResource* resource)>& visit) const;

    // Factories: null without a device or when creation fails (the reason is logged).
    qrDXVertexBuffer* CreateVertexBuffer(unsigned count);
    qrDXTexture* CreateTexture(unsigned width, unsigned height, DWORD usage, D3DFORMAT format, D3DPOOL pool);
    qrDXTexture* CreateTextureFromFile(const std::string& path);
    qrDXTexture* CreateTextureFromMemory(const void* data, unsigned size);
    qrDXRenderSurface*
    CreateRenderSurface(unsigned width, unsigned height, D3DCOLOR clearColor,
                        qrDXRenderSurface::Bound bound = qrDXRenderSurface::Bound::kBackBuffer);
    qrDXFont* CreateFont(const std::string& face, int points, bool bold, bool italic);

    static std::string HResultText(HRESULT hr);

    // Called when a texture cannot be created for lack of video memory, before the one retry:
    // the asset manager installs its purge of unused assets here.
    static void SetPurgeUnusedAssets(std::function<void()> purge);

    // The engine texture format (every texture and render surface uses it) and the clear flags
    // of render surfaces (7 once a surface was made while the device has a depth buffer).
    static D3DFORMAT GetTextureFormat() { return textureFormat_; }
    static DWORD GetRenderSurfaceClearFlags() { return renderSurfaceClearFlags_; }
    static void SetRenderSurfaceClearFlags(DWORD flags) { renderSurfaceClearFlags_ = flags; }

    // Configuration found by the last device creation.
    const std::string& GetLastError() const { return lastError_; }
    bool IsHardware() const { return hardware_; }
    bool IsFullscreen() const { return fullscreen_; }
    bool IsVSync() const { return vsync_; }
    UINT GetPresentationInterval() const { return presentationInterval_; }
    DWORD GetBehaviorFlags() const { return behaviorFlags_; }
    D3DFORMAT GetAdapterFormat() const { return adapterFormat_; }
    unsigned GetBackBufferWidth() const { return backBufferWidth_; }
    unsigned GetBackBufferHeight() const { return backBufferHeight_; }
    bool HasDepthStencil() const { return depthStencil_; }
    D3DFORMAT GetDepthStencilFormat() const { return depthStencilFormat_; }
    int GetMultiSampleType() const { return multiSampleType_; }
    DWORD GetMultiSampleQuality() const { return multiSampleQuality_; }
    unsigned GetAvailableTextureMemory() const { return availableTextureMemory_; }
    unsigned GetMaxTextureWidth() const { return maxTextureWidth_; }
    unsigned GetMaxTextureHeight() const { return maxTextureHeight_; }
    bool SupportsDynamicTextures() const { return dynamicTextures_; }
    bool IsPow2Restricted() const { return pow2Restricted_; }
    const D3DCAPS9& GetCaps() const { return caps_; }

private:
    friend class qrSingleton<qrDirectXDevice>;
    qrDirectXDevice() = default;
    ~qrDirectXDevice() override;
    qrDirectXDevice(const qrDirectXDevice&) = delete;
    qrDirectXDevice& operator=(const qrDirectXDevice&) = delete;

    bool CreateDevice(bool fullscreen, bool vsync, bool useDisplayModeSize,
                      const qrDisplaySettings& settings);
    void LogAdapterInfo();
    void DetectTextureFormat(D3DDEVTYPE type, D3DFORMAT adapterFormat);
    void SetDefaultRenderStates();
    void ReleaseDevice();
    D3DPRESENT_PARAMETERS PresentParameters(unsigned width, unsigned height, bool fullscreen,
                                            UINT interval) const;
    // Makes a resource and registers it; null (the reason logged) without a device or when
    // making it throws.
    template <class Resource, class... Args>
    Resource* CreateRegistered(Args&&... args);
    // One retry after unused assets were purged when the first try found no video memory.
    qrDXTexture* CreateTextureWith(const std::function<bool(qrDXTexture&)>& create);

    IDirect3D9* d3d_ = nullptr;
    IDirect3DDevice9* device_ = nullptr;
    int viewWidth_ = 0;
    qrVector2 pixelOffset_;
    int viewHeight_ = 0;
    std::string lastError_;
    HWND window_ = nullptr;
    // Back = the surface drawn into now; a vector keeps its storage across frames.
    std::vector<qrDXRenderSurface*> surfaceStack_;

    bool hardware_ = false;
    bool fullscreen_ = false;
    DWORD behaviorFlags_ = 0;
    D3DFORMAT adapterFormat_ = D3DFMT_UNKNOWN;
    unsigned backBufferWidth_ = 0;
    unsigned backBufferHeight_ = 0;
    bool vsync_ = false;
    UINT presentationInterval_ = D3DPRESENT_INTERVAL_DEFAULT;
    bool depthStencil_ = false;
    D3DFORMAT depthStencilFormat_ = D3DFMT_UNKNOWN;
    int multiSampleType_ = 0;
    DWORD multiSampleQuality_ = 0;
    unsigned availableTextureMemory_ = 0;
    unsigned maxTextureWidth_ = 0;
    unsigned maxTextureHeight_ = 0;
    bool dynamicTextures_ = false;
    D3DCAPS9 caps_;
    bool pow2Restricted_ = false;

    std::map<qrHardwareResource*, qrHardwareResource*> registry_;
    bool deletingAll_ = false;
    std::uint64_t textureBudget_ = kDefaultTextureBudget;

    static inline D3DFORMAT textureFormat_ = D3DFMT_A8R8G8B8;
    static inline DWORD renderSurfaceClearFlags_ = D3DCLEAR_TARGET;
};
