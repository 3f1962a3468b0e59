// A Direct3D texture held by the engine: empty textures (video frames), and pictures from image
// files or memory in the engine texture format with magenta as the transparent colour key.
// Width and height are the picture inside the texture; the actual size is the texture's own
// (larger on devices that need powers of two). A reset frees the texture; its owner refills it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/d3d9/d3dx9.h"
#include "render/qrHardwareResource.h"

class qrDXTexture : public qrHardwareResource {
public:
    // How many of a picture's first bytes CheckHeader looks at. Every format's header fits in
    // its first few hundred bytes but a JPEG's, whose longer metadata CheckHeader lets pass
    // when it runs on well-formed; decompressing this much costs well under a millisecond.
    static constexpr unsigned kHeaderBytes = 64 * 1024;

    qrDXTexture() = default;
    ~qrDXTexture() override;

    // Whether a picture that begins with `head` (and goes on beyond it) may be loaded, judged
    // before the rest is read: a format the decoder knows, with no more pixels than a picture
    // may have. A refusal is logged as the load from memory would log it.
    static bool CheckHeader(const void* head, unsigned size);

    // The texture filled again with a picture from a file or from memory. False when the
    // device cannot create it (the reason is logged) or there is no picture; empty then.
    bool LoadFromFile(IDirect3DDevice9* device, const std::string& path);
    bool LoadFromMemory(IDirect3DDevice9* device, const void* data, unsigned size);

    void Release() override;
    void OnDeviceLost() override;
    void OnDeviceReset() override;
    unsigned GetMemorySize() const override { return memorySize_; }
    const char* GetTypeName() const override { return "Texture"; }

    // What the textures hold together (render surfaces included): 4 bytes a texel of each one's
    // level 0. The device's texture budget bounds it.
    static std::uint64_t GetHeldBytes() { return heldTotal_; }

    IDirect3DTexture9* GetTexture() const { return texture_; }
    unsigned GetWidth() const { return width_; }
    unsigned GetHeight() const { return height_; }
    unsigned GetActualWidth() const { return actualWidth_; }
    unsigned GetActualHeight() const { return actualHeight_; }

protected:
    friend class qrDirectXDevice; // the factory catches what these throw
    // Each throws qrHardwareException when the device cannot create the texture; the file and
    // memory forms return false when creation succeeded without a texture.
    void Create(IDirect3DDevice9* device, unsigned width, unsigned height, DWORD usage, D3DFORMAT format,
                D3DPOOL pool);
    bool CreateFromFile(IDirect3DDevice9* device, const std::string& path);
    bool CreateFromMemory(IDirect3DDevice9* device, const void* data, unsigned size);
    void FreeTexture();
    // Reads the created texture's level-0 size and counts its bytes in the textures' sum.
    void ReadActualSize();
    // Throws as out of video memory when a texture of width x height texels would take the
    // textures past the device's budget.
    static void CheckBudget(UINT width, UINT height);

    IDirect3DTexture9* texture_ = nullptr;
    IDirect3DDevice9* device_ = nullptr;
    unsigned memorySize_ = 0;
    unsigned width_ = 0;
    unsigned height_ = 0;
    unsigned actualWidth_ = 0;
    unsigned actualHeight_ = 0;

private:
    void CountHeldBytes();

    std::uint64_t heldBytes_ = 0;
    static inline std::uint64_t heldTotal_ = 0; // window's thread only, like every creation

    bool CreateFromImage(IDirect3DDevice9* device, const std::string& name, bool fromFile, const void* data,
                         unsigned size);
};
