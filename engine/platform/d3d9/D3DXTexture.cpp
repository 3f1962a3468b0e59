// D3DX textures from image files and memory: stb_image decodes (PNG, JPEG, BMP, TGA, GIF, PSD,
// HDR, PNM; DDS is not read) unless the picture was decoded ahead (PictureDecoder), the colour
// key turns matching pixels transparent black, and the picture is cropped, padded or resampled
// to the size the device accepts before it is uploaded. Pictures already in a texture's format
// (video frames) are loaded into part of one as they are.
#include <stb_image.h>
#include <stb_image_resize.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "core/ContentFile.h"
#include "core/TextConversion.h"
#include "platform/d3d9/GLDevice9.h"
#include "platform/d3d9/GLSurface9.h"
#include "platform/d3d9/GLTestControls.h"
#include "platform/d3d9/GLTexture9.h"
#include "platform/d3d9/PictureDecoder.h"
#include "platform/d3d9/d3dx9.h"

namespace {

using DecodedImage = d3d9::DecodedPicture;

// The result is UTF-8, the form in which the content file calls receive their paths. Both callers
// turn away a null path first.
std::string PathFromWide(LPCWSTR path) {
    return WideToUtf8(WString(path));
}

// The text in why is dropped, because the caller answers D3DXERR_INVALIDDATA whatever the cause
// was.
bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
    std::string why;
    return ReadContentFile(path, bytes, why);
}

// Names the format from the leading bytes alone; whether the rest can be decoded is settled
// elsewhere. TGA has no signature at its start, so it is the answer when nothing else matches.
D3DXIMAGE_FILEFORMAT DetectFileFormat(const std::uint8_t* data, std::size_t size) {
    auto starts = [&](const char* magic, std::size_t length) {
        // The length is tested first, so that a head shorter than the signature is not read past
        // its end.
        return size >= length && std::equal(magic, magic + length, reinterpret_cast<const char*>(data));
    };
    if (starts("\x89PNG", 4)) return D3DXIFF_PNG;
    if (starts("\xFF\xD8", 2)) return D3DXIFF_JPG;
    if (starts("BM", 2)) return D3DXIFF_BMP;
    if (starts("DDS ", 4)) return D3DXIFF_DDS;
    if (starts("#?RADIANCE", 10)) return D3DXIFF_HDR;
    if (starts("P6", 2) || starts("P5", 2)) return D3DXIFF_PPM;
    return D3DXIFF_TGA;
}

// What the decoder found in a header, with the format named by the first bytes.
D3DXIMAGE_INFO MakeInfo(int width, int height, int components, const std::uint8_t* head, std::size_t size) {
    D3DXIMAGE_INFO info;
    info.Width = static_cast<UINT>(width);
    info.Height = static_cast<UINT>(height);
    info.Depth = 1;
    info.MipLevels = 1;
    // Two components are grey with alpha and four are RGB with alpha; one and three have no alpha
    // to keep.
    info.Format = (components == 2 || components == 4) ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    info.ResourceType = D3DRTYPE_TEXTURE;
    info.ImageFileFormat = DetectFileFormat(head, size);
    return info;
}

// Parses the header without decoding pixels. On failure info keeps its former contents.
bool ReadInfo(const void* data, UINT size, D3DXIMAGE_INFO& info) {
    int width = 0;
    int height = 0;
    int components = 0;
    const auto* bytes = static_cast<const stbi_uc*>(data);
    // The decoder counts bytes in an int.
    if (!data || size == 0 || size > static_cast<UINT>(std::numeric_limits<int>::max()) ||
        !stbi_info_from_memory(bytes, static_cast<int>(size), &width, &height, &components))
        return false;
    info = MakeInfo(width, height, components, bytes, size);
    return true;
}

// Reads the header alone: the information is asked for just before the picture itself is
// loaded, which reads the whole file anyway.
bool ReadFileInfo(const std::string& path, D3DXIMAGE_INFO& info) {
    ContentFile opened;
    std::string why;
    if (!opened.Open(path, why)) return false;
    // Closes the stream on every return below. If no stream was released the pointer is null and
    // fclose is not called.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(opened.ReleaseAsStream(), &std::fclose);
    if (!file) return false;
    int width = 0;
    int height = 0;
    int components = 0;
    // The decoder puts the file position back where it found it.
    if (!stbi_info_from_file(file.get(), &width, &height, &components)) return false;
    // Sixteen bytes are more than the longest signature tested, which has ten. A shorter file
    // simply yields a smaller count, which DetectFileFormat respects.
    std::uint8_t head[16] = {};
    const std::size_t got = std::fread(head, 1, sizeof head, file.get());
    info = MakeInfo(width, height, components, head, got);
    return true;
}

// A picture decoded ahead of time for these very bytes, or the bytes decoded now.
bool Decode(const void* data, UINT size, DecodedImage& image) {
    // Having no source installed is normal, and so is a source without this picture: both fall
    // through to decoding on the spot.
    d3d9::DecodedPictureSource* source = d3d9::DecodedPictureSource::Installed();
    if (source && source->Take(data, size, image)) return true;
    return d3d9::DecodePicture(data, size, image);
}

// Pixels equal to the colour key (0xAARRGGBB) become transparent black.
void ApplyColorKey(DecodedImage& image, D3DCOLOR key) {
    // A key of 0 means that no colour is keyed.
    if (key == 0) return;
    // Puts the key into the byte order of the decoded pixels: 0xFF102030 becomes 10 20 30 FF.
    // Alpha takes part in the match, so a pixel of the same colour with alpha 80 stays as it is.
    const std::uint8_t keyBytes[4] = {static_cast<std::uint8_t>(key >> 16),
                                      static_cast<std::uint8_t>(key >> 8), static_cast<std::uint8_t>(key),
                                      static_cast<std::uint8_t>(key >> 24)};
    std::uint32_t keyValue = 0;
    // Key and pixels are both copied from bytes into an integer in the same way, so the comparison
    // holds on either byte order, and memcpy asks for no alignment.
    std::memcpy(&keyValue, keyBytes, 4);
    stbi_uc* bytes = image.rgba.get();
    for (std::size_t i = 0; i < image.Count(); ++i) {
        std::uint32_t value = 0;
        std::memcpy(&value, bytes + i * 4, 4);
        if (value == keyValue) std::memset(bytes + i * 4, 0, 4);
    }
}

// Repacks R, G, B, A bytes as 0xAARRGGBB values: 10 20 30 FF becomes 0xFF102030.
std::vector<std::uint32_t> ToArgb(const DecodedImage& image) {
    std::vector<std::uint32_t> pixels(image.Count());
    const stbi_uc* bytes = image.rgba.get();
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const stbi_uc* p = bytes + i * 4;
        pixels[i] =
            (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
    }
    return pixels;
}

// A rectangle that is not empty and lies within width x height.
bool Inside(const RECT& area, UINT width, UINT height) {
    // The right and bottom edges are exclusive: {0, 0, 4, 4} fits a 4 x 4 picture and {0, 0, 5, 4}
    // does not.
    return area.left >= 0 && area.top >= 0 && area.left < area.right && area.top < area.bottom &&
           area.right <= static_cast<LONG>(width) && area.bottom <= static_cast<LONG>(height);
}

// Rounds up: 300 gives 512, 256 stays 256 and 0 gives 1.
UINT NextPowerOfTwo(UINT value) {
    UINT power = 1;
    // The second condition ends the loop at the highest bit; one more shift would make power 0,
    // and the loop would never finish.
    while (power < value && power < 0x80000000u)
        power <<= 1;
    return power;
}

// Turns the special size values into real ones, using the picture's own size. For a picture 300
// wide, 0 or D3DX_DEFAULT gives 512, while D3DX_DEFAULT_NONPOW2 or D3DX_FROM_FILE gives 300. An
// explicit size passes through, and D3DXCheckTextureRequirements may still change it.
UINT RequestedSize(UINT requested, UINT imageSize) {
    if (requested == 0 || requested == D3DX_DEFAULT) return NextPowerOfTwo(imageSize);
    if (requested == D3DX_DEFAULT_NONPOW2 || requested == D3DX_FROM_FILE) return imageSize;
    return requested;
}

// The image placed at the top-left of a width x height picture: cropped or padded with
// transparent black (no filter), or resampled to fit (any other filter).
std::vector<std::uint32_t> FitImage(const DecodedImage& image, UINT width, UINT height, DWORD filter) {
    const auto w = static_cast<UINT>(image.width);
    const auto h = static_cast<UINT>(image.height);
    const std::vector<std::uint32_t> pixels = ToArgb(image);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height, 0);
    // The low byte names the filter; the bits above it are option flags and must not affect the
    // choice.
    if ((filter & 0xFF) == D3DX_FILTER_NONE) {
        // Only the part common to both sizes is copied, and the zeros already in out are the
        // padding. A 300 x 200 picture in 512 x 256 fills 200 rows of 300 pixels and leaves 212
        // columns and 56 rows transparent.
        const UINT rows = std::min(h, height);
        const UINT columns = std::min(w, width);
        for (UINT y = 0; y < rows; ++y)
            std::copy_n(pixels.data() + static_cast<std::size_t>(y) * w, columns,
                        out.data() + static_cast<std::size_t>(y) * width);
        return out;
    }
    // The pixels go in as four interleaved byte channels, all filtered alike, so their order
    // within the integer does not matter. The strides of 0 mean tightly packed rows.
    stbir_resize_uint8(reinterpret_cast<const unsigned char*>(pixels.data()), image.width, image.height, 0,
                       reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(width),
                       static_cast<int>(height), 0, 4);
    return out;
}

} // namespace

namespace d3d9 {

// Walks the JPEG's segments from its start-of-image marker: each is a marker ("FF", fill
// bytes "FF", a code) and, but for the few stand-alone codes, a two-byte length that counts
// itself. Anything else where a marker belongs is damage.
bool HeaderMayLieBeyond(const void* head, UINT size) {
    // True means that the bytes ended before a whole frame header was seen, so reading more of the
    // file may help. False means that more bytes would not: the data is no JPEG, is damaged, or
    // already holds its frame header in full.
    const auto* bytes = static_cast<const std::uint8_t*>(head);
    if (!bytes || size < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8) return false;
    const auto isFrame = [](std::uint8_t code) {
        // The frame headers carry the picture's size. C4 (Huffman tables), C8 (reserved) and CC
        // (arithmetic coding conditions) lie in the same range without being frames.
        return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
    };
    const auto standsAlone = [](std::uint8_t code) { return code == 0x01 || (code >= 0xD0 && code <= 0xD7); };
    std::size_t at = 2;
    for (;;) {
        // The last segment's length may have carried the position well past the end, not just up
        // to it.
        if (at >= size) return true;
        if (bytes[at] != 0xFF) return false;
        while (at < size && bytes[at] == 0xFF)
            ++at;
        if (at >= size) return true;
        const std::uint8_t code = bytes[at++];
        if (standsAlone(code)) continue;
        // None of these can lead on to a frame header: 00 marks a stuffed data byte, D8 a second
        // start and D9 the end of the image.
        if (code == 0x00 || code == 0xD8 || code == 0xD9) return false;
        // The position is at most size here, so the unsigned subtraction cannot wrap.
        if (size - at < 2) return true;
        // The length is big-endian and the position stands on its first byte, so adding it reaches
        // the next marker. In FF D8 FF E0 00 10 the length 16 is read at position 4, and the walk
        // goes on at 20.
        const std::size_t length = (std::size_t{bytes[at]} << 8) | bytes[at + 1];
        if (length < 2) return false;
        // A frame header the decoder could not read is damaged, unless the bytes cut it short.
        if (isFrame(code)) return size - at < length;
        at += length;
    }
}

} // namespace d3d9

HRESULT D3DXGetImageInfoFromFileInMemory(const void* data, UINT size, D3DXIMAGE_INFO* info) {
    if (!info) return D3DERR_INVALIDCALL;
    // Null or empty data counts as bad data, not as a bad call, and leaves *info unchanged.
    return ReadInfo(data, size, *info) ? D3D_OK : D3DXERR_INVALIDDATA;
}

HRESULT D3DXGetImageInfoFromFileW(LPCWSTR path, D3DXIMAGE_INFO* info) {
    if (!path || !info) return D3DERR_INVALIDCALL;
    return ReadFileInfo(PathFromWide(path), *info) ? D3D_OK : D3DXERR_INVALIDDATA;
}

// Adjusts the request in place to what the device can create. Each pointer but the device may be
// null, and that property is then left out. The usage and the pool have no influence.
HRESULT D3DXCheckTextureRequirements(IDirect3DDevice9* device, UINT* width, UINT* height, UINT* mipLevels,
                                     DWORD, D3DFORMAT* format, D3DPOOL) {
    if (!device) return D3DERR_INVALIDCALL;
    D3DCAPS9 caps;
    device->GetDeviceCaps(&caps);
    const bool pow2 = (caps.TextureCaps & D3DPTEXTURECAPS_POW2) != 0;
    auto adjust = [pow2](UINT* size, DWORD maximum) {
        if (!size) return;
        // The special size values are the topmost unsigned numbers, from D3DX_FROM_FILE up. Unless
        // replaced here they would count as huge sizes and be cut to the device's maximum.
        if (*size == 0 || *size >= D3DX_FROM_FILE) *size = 256;
        // Rounding comes before the limit, so that it cannot lift a size above the maximum.
        if (pow2) *size = NextPowerOfTwo(*size);
        *size = std::min<UINT>(*size, maximum);
    };
    adjust(width, caps.MaxTextureWidth);
    adjust(height, caps.MaxTextureHeight);
    if (mipLevels) {
        // The chain is measured on the sizes as just adjusted, with a missing one counted as 1. A
        // request for more levels than the chain has is cut to its length.
        const UINT chain = d3d9::MipChainLength(width ? *width : 1u, height ? *height : 1u);
        *mipLevels = (*mipLevels == 0 || *mipLevels == D3DX_DEFAULT) ? chain : std::min(*mipLevels, chain);
    }
    if (format) {
        // Only the two 32-bit formats come out. The listed formats without alpha become X8R8G8B8,
        // and everything else, D3DFMT_UNKNOWN included, becomes A8R8G8B8.
        switch (*format) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
            break;
        case D3DFMT_R8G8B8:
        case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5:
        case D3DFMT_X4R4G4B4:
            *format = D3DFMT_X8R8G8B8;
            break;
        default:
            *format = D3DFMT_A8R8G8B8;
            break;
        }
    }
    return D3D_OK;
}

HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT mipLevels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture) {
    if (!device || !texture) return D3DERR_INVALIDCALL;
    // The adjustments go into this function's own copies of the arguments, so the caller does not
    // learn the final size or format from them.
    const HRESULT hr =
        D3DXCheckTextureRequirements(device, &width, &height, &mipLevels, usage, &format, pool);
    if (FAILED(hr)) return hr;
    return device->CreateTexture(width, height, mipLevels, usage, format, pool, texture, nullptr);
}

HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, UINT size, UINT width,
                                            UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, DWORD filter, DWORD, D3DCOLOR colorKey,
                                            D3DXIMAGE_INFO* sourceInfo, PALETTEENTRY*,
                                            IDirect3DTexture9** texture) {
    if (!device || !data || size == 0 || !texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    D3DXIMAGE_INFO info;
    DecodedImage image;
    // The header is read before anything is decoded, so that an oversized picture is turned away
    // without memory being spent on its pixels.
    if (!ReadInfo(data, size, info)) return D3DXERR_INVALIDDATA;
    // The product is taken in 64 bits: 65536 x 65536 would come to 0 in 32 bits and pass the
    // limit.
    if (static_cast<std::uint64_t>(info.Width) * info.Height > d3d9::kMaxPicturePixels)
        return D3DXERR_INVALIDDATA;
    if (!Decode(data, size, image)) return D3DXERR_INVALIDDATA;
    // Keying has to come before any resampling, which would blend the key colour with its
    // neighbours and leave pixels that no longer match exactly.
    ApplyColorKey(image, colorKey);

    // The special sizes must be resolved while the picture's size is at hand;
    // D3DXCheckTextureRequirements would turn them into 256.
    width = RequestedSize(width, info.Width);
    height = RequestedSize(height, info.Height);
    if (format == D3DFMT_UNKNOWN || static_cast<UINT>(format) == D3DX_FROM_FILE) format = info.Format;
    HRESULT hr = D3DXCheckTextureRequirements(device, &width, &height, &mipLevels, usage, &format, pool);
    if (FAILED(hr)) return hr;
    hr = device->CreateTexture(width, height, mipLevels, usage, format, pool, texture, nullptr);
    if (FAILED(hr)) return hr;
    auto* created = static_cast<d3d9::GLTexture9*>(*texture);
    // A picture of the texture's own size goes up as decoded, with no conversion on the way.
    if (width == info.Width && height == info.Height) {
        created->FillRGBA(image.rgba.get());
    } else {
        // FitImage returns packed 0xAARRGGBB values, hence Fill here and FillRGBA for the
        // decoder's bytes above.
        const std::vector<std::uint32_t> pixels = FitImage(image, width, height, filter);
        created->Fill(pixels.data());
    }
    // Describes the picture as stored in the file, not the texture made from it, and is written
    // only on success.
    if (sourceInfo) *sourceInfo = info;
    return D3D_OK;
}

HRESULT D3DXCreateTextureFromFileExW(IDirect3DDevice9* device, LPCWSTR path, UINT width, UINT height,
                                     UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                     DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                     D3DXIMAGE_INFO* sourceInfo, PALETTEENTRY* palette,
                                     IDirect3DTexture9** texture) {
    if (!device || !path || !texture) return D3DERR_INVALIDCALL;
    *texture = nullptr;
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(PathFromWide(path), bytes) || bytes.empty()) return D3DXERR_INVALIDDATA;
    // The file's bytes need to live only until this call returns. The mip filter and the palette
    // are handed on, but the callee ignores them.
    return D3DXCreateTextureFromFileInMemoryEx(device, bytes.data(), static_cast<UINT>(bytes.size()), width,
                                               height, mipLevels, usage, format, pool, filter, mipFilter,
                                               colorKey, sourceInfo, palette, texture);
}

HRESULT D3DXLoadSurfaceFromMemory(IDirect3DSurface9* destSurface, const PALETTEENTRY*, const RECT* destRect,
                                  const void* srcMemory, D3DFORMAT srcFormat, UINT srcPitch,
                                  const PALETTEENTRY*, const RECT* srcRect, DWORD, D3DCOLOR colorKey) {
    // Colour keying is not offered, and the source rectangle is required because nothing else
    // tells the size of the memory.
    if (!destSurface || !srcMemory || !srcRect || colorKey != 0) return D3DERR_INVALIDCALL;
    d3d9::GLTexture9* texture = static_cast<d3d9::GLSurface9*>(destSurface)->Container();
    if (!texture || !texture->Device()->OnDeviceThread()) return D3DERR_INVALIDCALL;
    const bool bgra = srcFormat == D3DFMT_A8R8G8B8 || srcFormat == D3DFMT_X8R8G8B8;
    // The formats must match, except that A8R8G8B8 may also go into an X8R8G8B8 texture, where
    // alpha is unused. The reverse is refused, as the source would have no alpha to give.
    if (!bgra || (srcFormat != texture->Format() && texture->Format() != D3DFMT_X8R8G8B8))
        return D3DERR_INVALIDCALL;
    const RECT area =
        destRect ? *destRect
                 : RECT{0, 0, static_cast<LONG>(texture->Width()), static_cast<LONG>(texture->Height())};
    const RECT source = *srcRect;
    // Nothing is scaled, so both rectangles must have the same size. With area not empty and
    // source.left not negative, source.right is above 0 and its cast to unsigned keeps the value.
    // A right edge of 640 needs a pitch of at least 2560.
    if (!Inside(area, texture->Width(), texture->Height()) || source.left < 0 || source.top < 0 ||
        source.right - source.left != area.right - area.left ||
        source.bottom - source.top != area.bottom - area.top || srcPitch % 4 != 0 ||
        srcPitch < static_cast<UINT>(source.right) * 4)
        return D3DERR_INVALIDCALL;
    // Address of the rectangle's first pixel: with top 2, left 3 and a pitch of 2560 it lies 2 *
    // 2560 + 3 * 4 = 5132 bytes in.
    const auto* first = static_cast<const std::uint8_t*>(srcMemory) +
                        static_cast<std::size_t>(source.top) * srcPitch +
                        static_cast<std::size_t>(source.left) * 4;
    return texture->LoadRect(area, first, srcPitch) ? D3D_OK : D3DERR_INVALIDCALL;
}

HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface9* destSurface, const PALETTEENTRY*, const RECT* destRect,
                                   IDirect3DSurface9* srcSurface, const PALETTEENTRY*, const RECT* srcRect,
                                   DWORD filter, D3DCOLOR colorKey) {
    // Accepts one kind of copy: onto the whole destination, without a colour key, with the
    // triangle filter named by the caller.
    if (!destSurface || !srcSurface || destRect || colorKey != 0 || (filter & 0xFF) != D3DX_FILTER_TRIANGLE)
        return D3DERR_INVALIDCALL;
    auto* dest = static_cast<d3d9::GLSurface9*>(destSurface);
    d3d9::GLTexture9* texture = dest->Container();
    // A surface in memory takes the pixels on any thread; a texture only on the window's.
    if (!dest->InMemory() && (!texture || !texture->Device()->OnDeviceThread())) return D3DERR_INVALIDCALL;
    if (dest->Format() != D3DFMT_A8R8G8B8 && dest->Format() != D3DFMT_X8R8G8B8) return D3DERR_INVALIDCALL;
    const UINT destWidth = dest->Width();
    const UINT destHeight = dest->Height();
    std::vector<std::uint32_t> pixels;
    UINT width = 0;
    UINT height = 0;
    if (!d3d9::ReadSurfacePixels(srcSurface, pixels, width, height)) return D3DERR_INVALIDCALL;
    const RECT area = srcRect ? *srcRect : RECT{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    if (!Inside(area, width, height)) return D3DERR_INVALIDCALL;
    const auto areaWidth = static_cast<UINT>(area.right - area.left);
    const auto areaHeight = static_cast<UINT>(area.bottom - area.top);
    // The copy may shrink or keep the size along each axis, but not enlarge.
    if (destWidth > areaWidth || destHeight > areaHeight) return D3DERR_INVALIDCALL;
    // The resizer below is told that its rows are tightly packed, so a partial area is first
    // copied out into rows of its own width.
    if (areaWidth != width || areaHeight != height) {
        std::vector<std::uint32_t> cropped(static_cast<std::size_t>(areaWidth) * areaHeight);
        for (UINT y = 0; y < areaHeight; ++y)
            std::copy_n(pixels.data() + static_cast<std::size_t>(area.top + y) * width + area.left, areaWidth,
                        cropped.data() + static_cast<std::size_t>(y) * areaWidth);
        pixels.swap(cropped);
    }
    // The box filter, shrinking, makes each pixel the average of the area it covers; every
    // channel alike, alpha too, as the source's pixels stand.
    std::vector<std::uint32_t> reduced(static_cast<std::size_t>(destWidth) * destHeight);
    if (!stbir_resize_uint8_generic(
            reinterpret_cast<const unsigned char*>(pixels.data()), static_cast<int>(areaWidth),
            static_cast<int>(areaHeight), 0, reinterpret_cast<unsigned char*>(reduced.data()),
            static_cast<int>(destWidth), static_cast<int>(destHeight), 0, 4, STBIR_ALPHA_CHANNEL_NONE, 0,
            STBIR_EDGE_CLAMP, STBIR_FILTER_BOX, STBIR_COLORSPACE_LINEAR, nullptr))
        return E_OUTOFMEMORY;
    // Either way the receiver gets destWidth x destHeight packed pixels, the destination's full
    // size.
    if (dest->InMemory())
        std::copy(reduced.begin(), reduced.end(), dest->Pixels());
    else
        texture->Fill(reduced.data());
    return D3D_OK;
}
