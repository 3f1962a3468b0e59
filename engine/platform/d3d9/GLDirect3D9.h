// The Direct3D object over one GL context: answers adapter, mode, format and capability
// questions as a capable hardware adapter would (adapter name = the GL renderer, limits from
// GL), and creates the device.
#pragma once

#include <string>

#include "platform/d3d9/GLCommon.h"

namespace d3d9 {

class GLContextProvider;

class GLDirect3D9 final : public RefCounted<IDirect3D9> {
public:
    // Null when the provider's context cannot be made current or is older than GL 3.3.
    static GLDirect3D9* Create(GLContextProvider* provider);

    UINT GetAdapterCount() override { return 1; }
    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT displayFormat,
                            D3DFORMAT backBufferFormat, BOOL windowed) override;
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) override;

    GLContextProvider* Provider() const { return provider_; }
    // The capabilities with the injected limits applied.
    D3DCAPS9 Caps() const;
    // Bytes of video memory the adapter offers before anything is allocated.
    unsigned long long TotalTextureMemory() const { return textureMemory_; }

    static bool IsTextureFormat(D3DFORMAT format);
    static bool IsDepthFormat(D3DFORMAT format);

private:
    explicit GLDirect3D9(GLContextProvider* provider) : provider_(provider) {}
    void ReadAdapter();

    GLContextProvider* provider_;
    std::string renderer_;
    std::string version_;
    unsigned driverVersion_[4] = {};
    D3DCAPS9 caps_;
    unsigned long long textureMemory_ = 0;
};

} // namespace d3d9
