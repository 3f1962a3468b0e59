// The D3DX 9 helpers the engine calls, with their names and values: matrices and vectors,
// image information and textures from files and memory (decoded with stb_image), texture
// requirements, fonts (FreeType + fontconfig behind them) and the sprite that fonts draw with.
#pragma once

#include <cstdint>

#include "platform/d3d9/d3d9.h"

constexpr UINT D3DX_SDK_VERSION = 37;
constexpr UINT D3DX_DEFAULT = 0xFFFFFFFFu;
constexpr UINT D3DX_DEFAULT_NONPOW2 = 0xFFFFFFFEu;
constexpr UINT D3DX_FROM_FILE = 0xFFFFFFFDu;

constexpr DWORD D3DX_FILTER_NONE = 1;
constexpr DWORD D3DX_FILTER_POINT = 2;
constexpr DWORD D3DX_FILTER_LINEAR = 3;
constexpr DWORD D3DX_FILTER_TRIANGLE = 4;
constexpr DWORD D3DX_FILTER_BOX = 5;

// True when the caller was built against these versions of the runtimes.
BOOL D3DXCheckVersion(UINT d3dSdkVersion, UINT d3dxSdkVersion);

// ---- matrices and vectors (row vectors: v * M)
struct D3DXVECTOR2 {
    float x = 0.0f;
    float y = 0.0f;
    D3DXVECTOR2() = default;
    D3DXVECTOR2(float ax, float ay) : x(ax), y(ay) {}
};

struct D3DXVECTOR3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    D3DXVECTOR3() = default;
    D3DXVECTOR3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
};

struct D3DXVECTOR4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
    D3DXVECTOR4() = default;
    D3DXVECTOR4(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}
};

struct D3DXMATRIX : public D3DMATRIX {
    D3DXMATRIX();
    D3DXMATRIX(const D3DMATRIX& other) : D3DMATRIX(other) {}
    D3DXMATRIX(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24,
               float m31, float m32, float m33, float m34, float m41, float m42, float m43, float m44);
    float& operator()(UINT row, UINT column) { return m[row][column]; }
    float operator()(UINT row, UINT column) const { return m[row][column]; }
    D3DXMATRIX operator*(const D3DXMATRIX& other) const;
    D3DXMATRIX& operator*=(const D3DXMATRIX& other);
    bool operator==(const D3DXMATRIX& other) const;
    bool operator!=(const D3DXMATRIX& other) const { return !(*this == other); }
};

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out);
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b);
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z);
D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float x, float y, float z);
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle);
D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* in);
// Null when the matrix cannot be inverted; the determinant goes to `determinant` when given.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* in);
// Left-handed orthographic projection: x and y scaled by 2/w and 2/h, z mapped zn..zf to 0..1.
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float w, float h, float zn, float zf);
D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, float l, float r, float b, float t, float zn,
                                       float zf);
// (x, y, 0, 1) * M, divided by w.
D3DXVECTOR2* D3DXVec2TransformCoord(D3DXVECTOR2* out, const D3DXVECTOR2* v, const D3DXMATRIX* m);
// (x, y, z, 1) * M, divided by w.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);

// ---- images and textures
enum D3DXIMAGE_FILEFORMAT {
    D3DXIFF_BMP = 0,
    D3DXIFF_JPG = 1,
    D3DXIFF_TGA = 2,
    D3DXIFF_PNG = 3,
    D3DXIFF_DDS = 4,
    D3DXIFF_PPM = 5,
    D3DXIFF_DIB = 6,
    D3DXIFF_HDR = 7,
    D3DXIFF_PFM = 8,
};

struct D3DXIMAGE_INFO {
    UINT Width = 0;
    UINT Height = 0;
    UINT Depth = 0;
    UINT MipLevels = 0;
    D3DFORMAT Format = D3DFMT_UNKNOWN;
    D3DRESOURCETYPE ResourceType = D3DRTYPE_TEXTURE;
    D3DXIMAGE_FILEFORMAT ImageFileFormat = D3DXIFF_BMP;
};

struct PALETTEENTRY {
    BYTE peRed = 0;
    BYTE peGreen = 0;
    BYTE peBlue = 0;
    BYTE peFlags = 0;
};

namespace d3d9 {
// Not D3DX's own: the most pixels a picture may have, 8192 x 8192, well above any real page.
// A file of a few hundred kilobytes can promise far more, and decoding it would take
// gigabytes and many seconds; the creation calls below refuse it from its header (as invalid
// data), before decoding.
constexpr std::uint64_t kMaxPicturePixels = 8192ull * 8192ull;

// Not D3DX's own either: whether `head`, the first bytes of a longer file whose information
// D3DXGetImageInfoFromFileInMemory could not read from them, may still begin a picture whose
// header lies further on. Only a JPEG's can: its metadata segments (EXIF, ICC, XMP) come before
// its frame header, so it may when those segments run well-formed to the end of the bytes. The
// header of every other format is in its first few hundred bytes.
bool HeaderMayLieBeyond(const void* head, UINT size);
} // namespace d3d9

// Files are read only when they are regular files of bounded size (see core/ContentFile.h).
HRESULT D3DXGetImageInfoFromFileW(LPCWSTR path, D3DXIMAGE_INFO* info);
HRESULT D3DXGetImageInfoFromFileInMemory(const void* data, UINT size, D3DXIMAGE_INFO* info);

// Decodes an image into a new texture. Width and height: D3DX_DEFAULT (or 0) rounds the
// image's size up to a power of two, D3DX_DEFAULT_NONPOW2 and D3DX_FROM_FILE keep it, other
// values are taken as given; the device's limits apply afterwards. With D3DX_FILTER_NONE a
// smaller texture crops the image and a larger one leaves the rest transparent black; other
// filters resample. Pixels equal to a non-zero colour key (0xAARRGGBB) become transparent black.
HRESULT D3DXCreateTextureFromFileExW(IDirect3DDevice9* device, LPCWSTR path, UINT width, UINT height,
                                     UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                     DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                     D3DXIMAGE_INFO* sourceInfo, PALETTEENTRY* palette,
                                     IDirect3DTexture9** texture);
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, UINT size, UINT width,
                                            UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                            D3DXIMAGE_INFO* sourceInfo, PALETTEENTRY* palette,
                                            IDirect3DTexture9** texture);
// Adjusts a request to what the device can create: default sizes become 256, sizes are
// rounded up to powers of two on devices that need them and capped at the maximum, unknown
// formats become A8R8G8B8, the level count is capped by the size.
HRESULT D3DXCheckTextureRequirements(IDirect3DDevice9* device, UINT* width, UINT* height, UINT* mipLevels,
                                     DWORD usage, D3DFORMAT* format, D3DPOOL pool);
HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT mipLevels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture);

// Copies a picture in memory into a texture's level, on the device's thread. Only what the
// engine asks for is done: a 32-bit picture (A8R8G8B8 or X8R8G8B8) as it is, into a texture of
// its format or an X8R8G8B8 one, from a source rectangle of the target's size (so the filter does
// not apply), without a colour key; anything else answers D3DERR_INVALIDCALL, as does a texture
// locked at the time. The palettes are ignored.
HRESULT D3DXLoadSurfaceFromMemory(IDirect3DSurface9* destSurface, const PALETTEENTRY* destPalette,
                                  const RECT* destRect, const void* srcMemory, D3DFORMAT srcFormat,
                                  UINT srcPitch, const PALETTEENTRY* srcPalette, const RECT* srcRect,
                                  DWORD filter, D3DCOLOR colorKey);

// Copies a surface's picture into a texture's level, reduced to the level's size, on the
// device's thread: a saved game's small picture made from its large one instead of drawing the
// stage twice. Only the whole destination (a null rectangle), a source rectangle (null for the
// whole source) of a surface that holds colour, a destination of a 32-bit texture no larger
// either way, without a colour key, and the filter D3DX_FILTER_TRIANGLE, by which every source
// pixel counts for the area of it a destination pixel covers; anything else answers
// D3DERR_INVALIDCALL. The palettes are ignored.
HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface9* destSurface, const PALETTEENTRY* destPalette,
                                   const RECT* destRect, IDirect3DSurface9* srcSurface,
                                   const PALETTEENTRY* srcPalette, const RECT* srcRect, DWORD filter,
                                   D3DCOLOR colorKey);

// ---- memory buffers and image files from surfaces
class ID3DXBuffer : public IUnknown {
public:
    virtual void* GetBufferPointer() = 0;
    virtual DWORD GetBufferSize() = 0;
};

HRESULT D3DXCreateBuffer(DWORD size, ID3DXBuffer** buffer);
// Encodes the pixels of a surface (within `rect`, or all of them when it is null) as an image
// file in a new buffer. PNG only, 8 bits per channel: RGBA, or RGB for a format without alpha
// and for pixels that are all opaque (they decode the same, from a quarter fewer bytes to
// compress). Other formats, an empty or outside rectangle, or a surface that holds no colour
// answer D3DERR_INVALIDCALL; the palette is ignored.
HRESULT D3DXSaveSurfaceToFileInMemory(ID3DXBuffer** buffer, D3DXIMAGE_FILEFORMAT format,
                                      IDirect3DSurface9* surface, const PALETTEENTRY* palette,
                                      const RECT* rect);

// ---- fonts and sprites
struct D3DXFONT_DESCW {
    INT Height = 0;
    UINT Width = 0;
    UINT Weight = 0;
    UINT MipLevels = 0;
    BOOL Italic = FALSE;
    BYTE CharSet = 0;
    BYTE OutputPrecision = 0;
    BYTE Quality = 0;
    BYTE PitchAndFamily = 0;
    WCHAR FaceName[LF_FACESIZE] = {};
};

constexpr DWORD D3DXSPRITE_ALPHABLEND = 0x10;
constexpr DWORD D3DXSPRITE_SORT_TEXTURE = 0x20;

class ID3DXSprite : public IUnknown {
public:
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    virtual HRESULT Begin(DWORD flags) = 0;
    // Queues `texture`'s source rectangle (all of it when null) with its top-left corner at
    // `position` minus `center`, tinted by `color`.
    virtual HRESULT Draw(IDirect3DTexture9* texture, const RECT* source, const D3DXVECTOR3* center,
                         const D3DXVECTOR3* position, D3DCOLOR color) = 0;
    virtual HRESULT Flush() = 0;
    virtual HRESULT End() = 0;
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;
};

// DrawText formats (the GDI values).
constexpr DWORD DT_TOP = 0x0000;
constexpr DWORD DT_LEFT = 0x0000;
constexpr DWORD DT_CENTER = 0x0001;
constexpr DWORD DT_RIGHT = 0x0002;
constexpr DWORD DT_VCENTER = 0x0004;
constexpr DWORD DT_BOTTOM = 0x0008;
constexpr DWORD DT_WORDBREAK = 0x0010;
constexpr DWORD DT_SINGLELINE = 0x0020;
constexpr DWORD DT_NOCLIP = 0x0100;
constexpr DWORD DT_CALCRECT = 0x0400;

class ID3DXFont : public IUnknown {
public:
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    virtual HRESULT GetDescW(D3DXFONT_DESCW* desc) = 0;
    // The font's device context, through which the system font calls reach its face.
    virtual HDC GetDC() = 0;
    // The cached image of one glyph (by glyph index): the texture holding it (a reference the
    // caller releases; null for a glyph without ink), its black box in that texture, and the
    // offset of the black box from the top-left corner of the glyph's cell (the pen position on
    // the line's top).
    virtual HRESULT GetGlyphData(UINT glyph, IDirect3DTexture9** texture, RECT* blackBox, POINT* cellInc) = 0;
    virtual HRESULT PreloadCharacters(UINT first, UINT last) = 0;
    virtual HRESULT PreloadGlyphs(UINT first, UINT last) = 0;
    // Count -1: up to the terminator.
    virtual HRESULT PreloadTextW(LPCWSTR text, INT count) = 0;
    // Draws the text (count -1: up to the terminator) into the rectangle with `sprite` (which
    // the caller has begun), or with a sprite of the font's own when it is null. Lines break at
    // CR, LF and CR LF; with DT_WORDBREAK also after spaces and around CJK characters when a
    // line would pass the rectangle's right edge (a longer word keeps its own line). Glyphs the
    // face lacks come from the faces it links to. Unless DT_NOCLIP the glyphs are clipped to
    // the rectangle. With DT_CALCRECT nothing is drawn: the rectangle's right and bottom are set
    // to bound the text. Returns the height of the text.
    virtual INT DrawTextW(ID3DXSprite* sprite, LPCWSTR text, INT count, RECT* rect, DWORD format,
                          D3DCOLOR color) = 0;
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;
};

// Height < 0: the character height in pixels (the em size); > 0: the cell height; 0: a font of
// no size, which draws and measures nothing.
HRESULT D3DXCreateFontW(IDirect3DDevice9* device, INT height, UINT width, UINT weight, UINT mipLevels,
                        BOOL italic, DWORD charSet, DWORD outputPrecision, DWORD quality,
                        DWORD pitchAndFamily, LPCWSTR faceName, ID3DXFont** font);
HRESULT D3DXCreateSprite(IDirect3DDevice9* device, ID3DXSprite** sprite);
