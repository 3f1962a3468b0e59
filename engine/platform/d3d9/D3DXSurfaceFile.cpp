// D3DX memory buffers and surfaces saved as image files in memory: the surface is read back
// from the GL texture behind it and encoded as PNG with libpng, set for speed (the pictures are
// a saved game's thumbnails, written while the reader waits): without an alpha channel when
// every pixel is opaque, as a drawn stage is.
#include <png.h>
#include <zlib.h>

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

// libpng's output: the bytes appended to the vector it was given.
void AppendBytes(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    bool full = false;
    try {
        out->insert(out->end(), data, data + size);
    } catch (const std::bad_alloc&) {
        full = true;
    }
    if (full) png_error(png, "out of memory");
}

void FlushNothing(png_structp) {}

// libpng reports a failure by jumping back to the setjmp here, so nothing in this frame may
// need a destructor.
bool WritePng(png_structp png, png_infop info, png_bytep* rows, png_uint_32 width, png_uint_32 height,
              int channels, std::vector<unsigned char>* out) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, out, &AppendBytes, &FlushNothing);
    png_set_IHDR(png, info, width, height, 8, channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // One filter instead of trying all five on every row, and the fastest deflate: drawn
    // gradients leave runs of equal differences, which run-length matching finds as well as
    // a full search and in less time.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level(png, Z_BEST_SPEED);
    png_set_compression_strategy(png, Z_RLE);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

// Rows of 8-bit RGB or RGBA pixels as a PNG file; false when libpng fails.
bool EncodePng(std::vector<unsigned char>& pixels, std::size_t width, std::size_t height, int channels,
               std::vector<unsigned char>& file) {
    std::vector<png_bytep> rows(height);
    for (std::size_t y = 0; y < height; ++y)
        rows[y] = pixels.data() + y * width * static_cast<std::size_t>(channels);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool ok = info && WritePng(png, info, rows.data(), static_cast<png_uint_32>(width),
                                     static_cast<png_uint_32>(height), channels, &file);
    png_destroy_write_struct(&png, &info);
    return ok;
}

// Whether the pixels within the area need their alpha channel: only a format that has one and
// a pixel that is not opaque do.
bool NeedsAlpha(D3DFORMAT format, const std::vector<std::uint32_t>& argb, UINT width, const RECT& area) {
    if (format != D3DFMT_A8R8G8B8) return false;
    for (LONG y = area.top; y < area.bottom; ++y) {
        const std::uint32_t* row = argb.data() + static_cast<std::size_t>(y) * width;
        for (LONG x = area.left; x < area.right; ++x) {
            if (row[x] < 0xFF000000u) return true;
        }
    }
    return false;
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

    const D3DFORMAT surfaceFormat = static_cast<d3d9::GLSurface9*>(surface)->Format();
    const int channels = NeedsAlpha(surfaceFormat, argb, width, area) ? 4 : 3;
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
    if (!EncodePng(pixels, outWidth, outHeight, channels, file)) return E_OUTOFMEMORY;
    *buffer = new (std::nothrow) MemoryBuffer(std::move(file));
    return *buffer ? D3D_OK : E_OUTOFMEMORY;
}
