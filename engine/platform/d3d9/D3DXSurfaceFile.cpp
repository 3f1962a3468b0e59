// D3DX memory buffers and surfaces saved as image files in memory: the surface is read back
// from the GL texture behind it and encoded as PNG, set for speed (the pictures are a saved
// game's thumbnails, written while the reader waits): without an alpha channel when every pixel
// is opaque, as a drawn stage is, and deflated a band of rows a thread into one zlib stream.
// Leans on zlib and the worker pool's count of cores.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "core/WorkerPool.h"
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

// Rows of a picture go into a band each of a few threads: a save waits for its pictures.
constexpr std::size_t kMostBands = 4;
constexpr std::size_t kFewestRowsABand = 32;

void PutBigEndian(std::vector<unsigned char>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

void AppendChunk(std::vector<unsigned char>& file, const char* type, const std::vector<unsigned char>& data) {
    PutBigEndian(file, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = file.size();
    file.insert(file.end(), type, type + 4);
    file.insert(file.end(), data.begin(), data.end());
    PutBigEndian(
        file, static_cast<std::uint32_t>(crc32(0, file.data() + start, static_cast<uInt>(data.size() + 4))));
}

// The pixels a PNG file is made of: `height` rows of `width` 0xAARRGGBB pixels from `first` on,
// `stride` pixels apart, written with `channels` bytes a pixel (3 leaves alpha out).
struct Picture {
    const std::uint32_t* first = nullptr;
    std::size_t width = 0;
    std::size_t height = 0;
    std::size_t stride = 0;
    std::size_t channels = 4;
};

// A band of rows, filtered "Sub" (each byte less the same channel of the pixel before it, which
// leaves drawn gradients as runs) and deflated raw at the fastest level with run-length
// matching, as well as a full search finds in those rows and in less time. All but the last
// band end on a byte boundary (a sync flush), so the bands join into one stream.
struct Band {
    const std::uint32_t* rows = nullptr; // 0xAARRGGBB, `stride` pixels apart
    std::size_t count = 0;
    bool last = false;
    std::vector<unsigned char> deflated;
    uLong adler = 0;          // of the filtered bytes
    std::size_t filtered = 0; // their number
    bool ok = false;
};

// Each row's pixels as bytes R, G, B (and A), less those of the pixel before it.
void FilterAndDeflate(Band& band, const Picture& picture) {
    const std::size_t rowBytes = picture.width * picture.channels;
    std::vector<unsigned char> filtered(band.count * (rowBytes + 1));
    unsigned char* out = filtered.data();
    for (std::size_t y = 0; y < band.count; ++y) {
        const std::uint32_t* row = band.rows + y * picture.stride;
        *out++ = 1;
        std::uint32_t before = 0;
        for (std::size_t x = 0; x < picture.width; ++x) {
            const std::uint32_t p = row[x];
            *out++ = static_cast<unsigned char>((p >> 16) - (before >> 16));
            *out++ = static_cast<unsigned char>((p >> 8) - (before >> 8));
            *out++ = static_cast<unsigned char>(p - before);
            if (picture.channels == 4) *out++ = static_cast<unsigned char>((p >> 24) - (before >> 24));
            before = p;
        }
    }
    band.filtered = filtered.size();
    band.adler = adler32(adler32(0, nullptr, 0), filtered.data(), static_cast<uInt>(filtered.size()));
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_RLE) != Z_OK) return;
    band.deflated.resize(deflateBound(&stream, static_cast<uLong>(filtered.size())) + 16);
    stream.next_in = filtered.data();
    stream.avail_in = static_cast<uInt>(filtered.size());
    stream.next_out = band.deflated.data();
    stream.avail_out = static_cast<uInt>(band.deflated.size());
    const int result = deflate(&stream, band.last ? Z_FINISH : Z_SYNC_FLUSH);
    band.ok =
        band.last ? result == Z_STREAM_END : result == Z_OK && stream.avail_in == 0 && stream.avail_out > 0;
    band.deflated.resize(stream.total_out);
    deflateEnd(&stream);
}

// A band's work, which runs on a thread of its own: memory running out leaves the band failed.
void DeflateBand(Band& band, const Picture& picture) {
    try {
        FilterAndDeflate(band, picture);
    } catch (const std::bad_alloc&) {
        band.ok = false;
    }
}

// The picture as a PNG file: its signature, header, one zlib stream of the bands (deflated at
// once, the first on this thread) with their Adler-32s combined, and its end.
bool EncodePng(const Picture& picture, std::vector<unsigned char>& file) {
    const std::size_t count = std::clamp<std::size_t>(
        std::min<std::size_t>(WorkerPool::Cores(), picture.height / kFewestRowsABand), 1, kMostBands);
    std::vector<Band> bands(count);
    std::size_t row = 0;
    for (std::size_t i = 0; i < count; ++i) {
        bands[i].rows = picture.first + row * picture.stride;
        bands[i].count = picture.height / count + (i < picture.height % count ? 1 : 0);
        bands[i].last = i + 1 == count;
        row += bands[i].count;
    }
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < count; ++i) {
        try {
            threads.emplace_back(DeflateBand, std::ref(bands[i]), std::cref(picture));
        } catch (const std::system_error&) {
            DeflateBand(bands[i], picture); // no thread to spare: here, then
        }
    }
    DeflateBand(bands[0], picture);
    for (std::thread& thread : threads)
        thread.join();

    std::vector<unsigned char> data = {0x78, 0x01}; // deflate, 32 KB window, fastest
    uLong adler = adler32(0, nullptr, 0);
    for (const Band& band : bands) {
        if (!band.ok) return false;
        data.insert(data.end(), band.deflated.begin(), band.deflated.end());
        adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.filtered));
    }
    PutBigEndian(data, static_cast<std::uint32_t>(adler));
    std::vector<unsigned char> header;
    PutBigEndian(header, static_cast<std::uint32_t>(picture.width));
    PutBigEndian(header, static_cast<std::uint32_t>(picture.height));
    header.insert(header.end(), {8, static_cast<unsigned char>(picture.channels == 4 ? 6 : 2), 0, 0, 0});
    static const unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    file.assign(std::begin(kSignature), std::end(kSignature));
    AppendChunk(file, "IHDR", header);
    AppendChunk(file, "IDAT", data);
    AppendChunk(file, "IEND", {});
    return true;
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
    const std::size_t channels = NeedsAlpha(surfaceFormat, argb, width, area) ? 4 : 3;
    const Picture picture{argb.data() + static_cast<std::size_t>(area.top) * width + area.left,
                          static_cast<std::size_t>(area.right - area.left),
                          static_cast<std::size_t>(area.bottom - area.top), width, channels};
    std::vector<unsigned char> file;
    if (!EncodePng(picture, file)) return E_OUTOFMEMORY;
    *buffer = new (std::nothrow) MemoryBuffer(std::move(file));
    return *buffer ? D3D_OK : E_OUTOFMEMORY;
}
