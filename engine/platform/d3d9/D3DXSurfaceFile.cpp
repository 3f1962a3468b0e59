// D3DX memory buffers and surfaces saved as image files in memory: the surface is read back
// from the GL texture behind it and encoded with stb_image_write.
#include <stb_image_write.h>

#include <cstring>
#include <new>
#include <vector>

#include "platform/d3d9/GLCommon.h"
#include "platform/d3d9/GLSurface9.h"
#include "platform/d3d9/GLTestControls.h"
#include "platform/d3d9/d3dx9.h"

namespace {

class MemoryBuffer final : public d3d9::RefCounted<ID3DXBuffer> {
public:
    explicit MemoryBuffer(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}
    void* GetBufferPointer() override { return bytes_.empty() ? nullptr : bytes_.data(); }
    DWORD GetBufferSize() override { return static_cast<DWORD>(bytes_.size()); }

private:
    std::vector<unsigned char> bytes_;
};

void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<unsigned char>*>(context);
    const auto* bytes = static_cast<const unsigned char*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

bool HasAlpha(D3DFORMAT format) {
    return format == D3DFMT_A8R8G8B8;
}

} // namespace

HRESULT D3DXCreateBuffer(DWORD size, ID3DXBuffer** buffer) {
    if (!buffer) return D3DERR_INVALIDCALL;
    *buffer = new (std::nothrow) MemoryBuffer(std::vector<unsigned char>(size));
    return *buffer ? D3D_OK : E_OUTOFMEMORY;
}

HRESULT D3DXSaveSurfaceToFileInMemory(ID3DXBuffer** buffer, D3DXIMAGE_FILEFORMAT format,
                                      IDirect3DSurface9* surface, const PALETTEENTRY* palette,
                                      const RECT* rect) {
    (void)palette;
    if (!buffer) return D3DERR_INVALIDCALL;
    *buffer = nullptr;
    if (!surface || format != D3DXIFF_PNG) return D3DERR_INVALIDCALL;
    std::vector<std::uint32_t> argb;
    UINT width = 0;
    UINT height = 0;
    if (!d3d9::ReadSurfacePixels(surface, argb, width, height)) return D3DERR_INVALIDCALL;
    RECT area{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    if (rect) area = *rect;
    if (area.left < 0 || area.top < 0 || area.right > static_cast<LONG>(width) ||
        area.bottom > static_cast<LONG>(height) || area.right <= area.left || area.bottom <= area.top)
        return D3DERR_INVALIDCALL;

    const int channels = HasAlpha(static_cast<d3d9::GLSurface9*>(surface)->Format()) ? 4 : 3;
    const auto outWidth = static_cast<std::size_t>(area.right - area.left);
    const auto outHeight = static_cast<std::size_t>(area.bottom - area.top);
    std::vector<unsigned char> pixels(outWidth * outHeight * static_cast<std::size_t>(channels));
    unsigned char* out = pixels.data();
    for (std::size_t y = 0; y < outHeight; ++y) {
        const std::uint32_t* row = argb.data() + (static_cast<std::size_t>(area.top) + y) * width + area.left;
        for (std::size_t x = 0; x < outWidth; ++x) {
            const std::uint32_t p = row[x];
            *out++ = static_cast<unsigned char>(p >> 16);
            *out++ = static_cast<unsigned char>(p >> 8);
            *out++ = static_cast<unsigned char>(p);
            if (channels == 4) *out++ = static_cast<unsigned char>(p >> 24);
        }
    }
    std::vector<unsigned char> file;
    if (!stbi_write_png_to_func(&AppendBytes, &file, static_cast<int>(outWidth), static_cast<int>(outHeight),
                                channels, pixels.data(), static_cast<int>(outWidth) * channels))
        return E_OUTOFMEMORY;
    *buffer = new (std::nothrow) MemoryBuffer(std::move(file));
    return *buffer ? D3D_OK : E_OUTOFMEMORY;
}
