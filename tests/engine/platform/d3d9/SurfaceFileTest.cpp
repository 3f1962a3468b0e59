// Surfaces saved as PNG files in memory: the header's size, depth and colour type (without alpha
// where every pixel is opaque), the pixels of the rectangle decoded again, and the calls that
// are refused; surfaces reduced into smaller textures by the area each pixel covers; a render
// target's pixels copied into a surface in memory, which is read, reduced and encoded on another
// thread.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "GraphicsFixture.h"
#include "platform/d3d9/GLTestControls.h"
#include "platform/d3d9/d3dx9.h"

namespace {

// Reads the four bytes at `p`, high byte first, as PNG stores its sizes. The bytes are widened
// before the shift, since 0x80 or more shifted by 24 would not fit an int.
std::uint32_t BigEndian(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Gives each test an 8 x 4 render target, red in columns 0 to 3 and half-transparent blue in
// columns 4 to 7. The expected pixels in the tests below all follow from this picture.
class SurfaceFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT here skips the test body but not TearDown, which is why the pointers
        // start as null and are checked before their release.
        ASSERT_TRUE(device.Ok());
        d3d = device.Device();
        ASSERT_EQ(d3d->CreateTexture(8, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                     &target, nullptr),
                  D3D_OK);
        target->GetSurfaceLevel(0, &surface);
        // Returns a reference that TearDown has to release; the surface is kept so that it can be
        // bound again after the clears.
        d3d->GetRenderTarget(0, &previous);
        d3d->SetRenderTarget(0, surface);
        // Left half red, right half half-transparent blue.
        d3d->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0);
        // Corner coordinates, with right and bottom exclusive. Clear writes the colour without
        // blending, so the alpha of 0x80 is stored as it is.
        D3DRECT right{4, 0, 8, 4};
        d3d->Clear(1, &right, D3DCLEAR_TARGET, 0x800000FFu, 1.0f, 0);
        // The tests then work on a surface that is not the current render target.
        d3d->SetRenderTarget(0, previous);
    }
    void TearDown() override {
        // Runs before the members are destroyed, so the surfaces and the texture are released
        // while the device still exists.
        if (previous) previous->Release();
        if (surface) surface->Release();
        if (target) target->Release();
    }

    test::ScopedDevice device{64, 64};
    IDirect3DDevice9* d3d = nullptr;
    IDirect3DTexture9* target = nullptr;
    IDirect3DSurface9* surface = nullptr;
    IDirect3DSurface9* previous = nullptr;
};

TEST_F(SurfaceFileTest, APngOfTheRectangleHoldsItsPixelsAtEightBitsPerChannel) {
    ID3DXBuffer* file = nullptr;
    // Right and bottom are exclusive, so this is 5 x 3 pixels: columns 2 and 3 are red, columns 4
    // to 6 blue.
    const RECT rect{2, 1, 7, 4};
    ASSERT_EQ(D3DXSaveSurfaceToFileInMemory(&file, D3DXIFF_PNG, surface, nullptr, &rect), D3D_OK);
    ASSERT_NE(file, nullptr);
    const auto* bytes = static_cast<const unsigned char*>(file->GetBufferPointer());
    // The signature takes 8 bytes and the IHDR chunk 25 (length 4, type 4, data 13, checksum 4).
    // The fixed offsets read below lie within these 33.
    ASSERT_GT(file->GetBufferSize(), 33u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes) + 1, 3), "PNG");
    // The type follows the 8 signature bytes and the chunk's 4 length bytes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes) + 12, 4), "IHDR");
    // Width is at offset 16 and height at 20, the first two fields of the IHDR data.
    EXPECT_EQ(BigEndian(bytes + 16), 5u);
    EXPECT_EQ(BigEndian(bytes + 20), 3u);
    EXPECT_EQ(bytes[24], 8); // bits per channel
    EXPECT_EQ(bytes[25], 6); // RGBA

    IDirect3DTexture9* decoded = nullptr;
    // D3DX_DEFAULT_NONPOW2 keeps the file's own size; rounding to powers of two would turn the
    // width of 5 into 8.
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(d3d, bytes, file->GetBufferSize(), D3DX_DEFAULT_NONPOW2,
                                                  D3DX_DEFAULT_NONPOW2, 1, D3DUSAGE_RENDERTARGET,
                                                  D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, D3DX_FILTER_NONE,
                                                  D3DX_FILTER_NONE, 0, nullptr, nullptr, &decoded),
              D3D_OK);
    IDirect3DSurface9* level = nullptr;
    decoded->GetSurfaceLevel(0, &level);
    test::Pixels pixels;
    ASSERT_TRUE(test::ReadPixels(level, pixels));
    ASSERT_EQ(pixels.width, 5u);
    // Positions count from the rectangle's corner at (2, 1): (1, 2) is the surface's (3, 3), still
    // red, and (2, 0) is its (4, 1), the first blue column.
    EXPECT_EQ(pixels.At(0, 0), 0xFFFF0000u);
    EXPECT_EQ(pixels.At(1, 2), 0xFFFF0000u);
    EXPECT_EQ(pixels.At(2, 0), 0x800000FFu);
    EXPECT_EQ(pixels.At(4, 2), 0x800000FFu);
    level->Release();
    decoded->Release();
    // Released before the pointer is used again for the second file.
    file->Release();

    // The whole surface without a rectangle.
    ASSERT_EQ(D3DXSaveSurfaceToFileInMemory(&file, D3DXIFF_PNG, surface, nullptr, nullptr), D3D_OK);
    // Fetched anew, since the old pointer went with the first buffer.
    bytes = static_cast<const unsigned char*>(file->GetBufferPointer());
    EXPECT_EQ(BigEndian(bytes + 16), 8u);
    EXPECT_EQ(BigEndian(bytes + 20), 4u);
    file->Release();
}

// The pictures of a drawn stage are opaque: their alpha would only be bytes to compress.
TEST_F(SurfaceFileTest, APngOfOpaquePixelsHasNoAlphaChannelAndDecodesTheSame) {
    ID3DXBuffer* file = nullptr;
    // Only the red half, where every alpha is 0xFF. The surface as a whole has half-transparent
    // pixels and would need colour type 6.
    const RECT red{0, 0, 4, 4};
    ASSERT_EQ(D3DXSaveSurfaceToFileInMemory(&file, D3DXIFF_PNG, surface, nullptr, &red), D3D_OK);
    const auto* bytes = static_cast<const unsigned char*>(file->GetBufferPointer());
    EXPECT_EQ(bytes[24], 8); // bits per channel
    EXPECT_EQ(bytes[25], 2); // RGB
    IDirect3DTexture9* decoded = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(d3d, bytes, file->GetBufferSize(), D3DX_DEFAULT_NONPOW2,
                                                  D3DX_DEFAULT_NONPOW2, 1, 0, D3DFMT_A8R8G8B8,
                                                  D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE, 0,
                                                  nullptr, nullptr, &decoded),
              D3D_OK);
    IDirect3DSurface9* level = nullptr;
    decoded->GetSurfaceLevel(0, &level);
    test::Pixels pixels;
    ASSERT_TRUE(test::ReadPixels(level, pixels));
    // The file stores no alpha, so decoding has to supply 0xFF.
    EXPECT_EQ(pixels.At(0, 0), 0xFFFF0000u);
    EXPECT_EQ(pixels.At(3, 3), 0xFFFF0000u);
    level->Release();
    decoded->Release();
    file->Release();
}

// A surface reduced into a smaller texture: each pixel the average of the area it covers. The
// 8 x 4 surface into 3 x 2: the middle column covers 4/3 of a red pixel for each 4/3 of a
// half-transparent blue one.
TEST_F(SurfaceFileTest, ASurfaceReducedIntoATextureAveragesTheAreaEachPixelCovers) {
    // One reduction: the size of the destination, the source rectangle (null for the whole
    // surface) and the pixels expected. An empty list stands for the copy at the same size, which
    // is checked at two points instead.
    struct Case {
        const char* what;
        UINT width, height;
        const RECT* from;
        std::vector<std::uint32_t> expected; // rows top first
    };
    // The cases keep a pointer to this rectangle, so it has to outlive them.
    const RECT blueHalf{4, 0, 8, 4};
    // Each channel is averaged by itself, not weighted by alpha. In the middle column alpha is
    // (255 + 128) / 2 = 191.5, giving 0xC0, and red and blue are each 255 / 2 = 127.5, giving
    // 0x80.
    const Case cases[] = {
        {"the whole surface",
         3,
         2,
         nullptr,
         {0xFFFF0000u, 0xC0800080u, 0x800000FFu, 0xFFFF0000u, 0xC0800080u, 0x800000FFu}},
        {"its right half", 1, 1, &blueHalf, {0x800000FFu}},
        {"at its own size", 8, 4, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IDirect3DTexture9* reduced = nullptr;
        ASSERT_EQ(
            d3d->CreateTexture(c.width, c.height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &reduced, nullptr),
            D3D_OK);
        IDirect3DSurface9* level = nullptr;
        reduced->GetSurfaceLevel(0, &level);
        ASSERT_EQ(D3DXLoadSurfaceFromSurface(level, nullptr, nullptr, surface, nullptr, c.from,
                                             D3DX_FILTER_TRIANGLE, 0),
                  D3D_OK);
        test::Pixels pixels;
        ASSERT_TRUE(test::ReadPixels(level, pixels));
        ASSERT_EQ(pixels.width, c.width);
        // The list runs row by row: with a width of 3, entry 4 is pixel (1, 1).
        for (UINT i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(pixels.At(i % c.width, i / c.width), c.expected[i]) << "pixel " << i;
        // At the same size each pixel covers exactly one source pixel, so both colours must come
        // through unchanged.
        if (c.expected.empty()) {
            EXPECT_EQ(pixels.At(1, 1), 0xFFFF0000u);
            EXPECT_EQ(pixels.At(6, 2), 0x800000FFu);
        }
        // Released in every round, as each case creates its own texture.
        level->Release();
        reduced->Release();
    }
}

// Each call below differs from an acceptable reduction in one respect, so a refusal points to that
// argument. The acceptable form is a smaller whole destination, a source within the surface, the
// triangle filter and no colour key.
TEST_F(SurfaceFileTest, AReductionThatWouldEnlargeOrIsNotAskedForIsRefused) {
    IDirect3DTexture9* larger = nullptr;
    IDirect3DTexture9* smaller = nullptr;
    // Wider than the 8 x 4 source but lower: growing in one direction is enough to be refused.
    ASSERT_EQ(d3d->CreateTexture(16, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &larger, nullptr), D3D_OK);
    ASSERT_EQ(d3d->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &smaller, nullptr), D3D_OK);
    IDirect3DSurface9* wide = nullptr;
    IDirect3DSurface9* small = nullptr;
    larger->GetSurfaceLevel(0, &wide);
    smaller->GetSurfaceLevel(0, &small);
    // Serves twice: as a source, its single pixel would have to grow to 2 x 2; as a destination,
    // it is refused although it lies inside the texture.
    const RECT part{0, 0, 1, 1};
    // Its right edge of 9 is one past the surface's width of 8.
    const RECT outside{4, 0, 9, 4};
    EXPECT_EQ(D3DXLoadSurfaceFromSurface(wide, nullptr, nullptr, surface, nullptr, nullptr,
                                         D3DX_FILTER_TRIANGLE, 0),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(
        D3DXLoadSurfaceFromSurface(small, nullptr, nullptr, surface, nullptr, &part, D3DX_FILTER_TRIANGLE, 0),
        D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXLoadSurfaceFromSurface(small, nullptr, nullptr, surface, nullptr, &outside,
                                         D3DX_FILTER_TRIANGLE, 0),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(
        D3DXLoadSurfaceFromSurface(small, nullptr, &part, surface, nullptr, nullptr, D3DX_FILTER_TRIANGLE, 0),
        D3DERR_INVALIDCALL);
    EXPECT_EQ(
        D3DXLoadSurfaceFromSurface(small, nullptr, nullptr, surface, nullptr, nullptr, D3DX_FILTER_POINT, 0),
        D3DERR_INVALIDCALL);
    // The last argument is the colour key, and any value but 0 asks for one.
    EXPECT_EQ(D3DXLoadSurfaceFromSurface(small, nullptr, nullptr, surface, nullptr, nullptr,
                                         D3DX_FILTER_TRIANGLE, 0xFF000000u),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(D3DXLoadSurfaceFromSurface(small, nullptr, nullptr, nullptr, nullptr, nullptr,
                                         D3DX_FILTER_TRIANGLE, 0),
              D3DERR_INVALIDCALL);
    small->Release();
    wide->Release();
    smaller->Release();
    larger->Release();
}

// A surface in memory needs no GL: what a render target held is read, reduced and encoded from
// it on a thread of its own as from the render target on the window's.
TEST_F(SurfaceFileTest, ARenderTargetCopiedIntoMemoryIsReducedAndEncodedOnAnotherThread) {
    IDirect3DSurface9* copy = nullptr;
    IDirect3DSurface9* reduced = nullptr;
    // The copy has the size and format of the render target, which GetRenderTargetData requires.
    ASSERT_EQ(d3d->CreateOffscreenPlainSurface(8, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr),
              D3D_OK);
    ASSERT_EQ(d3d->CreateOffscreenPlainSurface(2, 1, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &reduced, nullptr),
              D3D_OK);
    // Done on the window's thread before the other one starts; from here on `copy` holds the
    // pixels in memory.
    ASSERT_EQ(d3d->GetRenderTargetData(surface, copy), D3D_OK);
    ID3DXBuffer* direct = nullptr;
    // The file made straight from the render target, for comparison with the one the other thread
    // makes.
    ASSERT_EQ(D3DXSaveSurfaceToFileInMemory(&direct, D3DXIFF_PNG, surface, nullptr, nullptr), D3D_OK);

    ID3DXBuffer* fromCopy = nullptr;
    // Each result starts as the opposite of what is expected, so a call that never ran cannot pass
    // for a success.
    HRESULT reducing = E_FAIL;
    HRESULT encoding = E_FAIL;
    HRESULT readingTheTarget = D3D_OK;
    // The lambda writes to this function's locals by reference, so the thread must be joined
    // before they are read or go out of scope.
    std::thread other([&] {
        reducing = D3DXLoadSurfaceFromSurface(reduced, nullptr, nullptr, copy, nullptr, nullptr,
                                              D3DX_FILTER_TRIANGLE, 0);
        encoding = D3DXSaveSurfaceToFileInMemory(&fromCopy, D3DXIFF_PNG, copy, nullptr, nullptr);
        // GL's own surfaces stay the window thread's.
        ID3DXBuffer* none = nullptr;
        readingTheTarget = D3DXSaveSurfaceToFileInMemory(&none, D3DXIFF_PNG, surface, nullptr, nullptr);
    });
    other.join();
    EXPECT_EQ(reducing, D3D_OK);
    // An ASSERT, because `fromCopy` is dereferenced next.
    ASSERT_EQ(encoding, D3D_OK);
    EXPECT_EQ(readingTheTarget, D3DERR_INVALIDCALL);
    // The two files must agree byte for byte, not only in their decoded pixels.
    EXPECT_EQ(std::string(static_cast<const char*>(fromCopy->GetBufferPointer()), fromCopy->GetBufferSize()),
              std::string(static_cast<const char*>(direct->GetBufferPointer()), direct->GetBufferSize()));
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(reduced->LockRect(&locked, nullptr, 0), D3D_OK);
    // The surface is a single row, so the pitch is not needed. Each of its two pixels averages a 4
    // x 4 block of one colour.
    const auto* pixels = static_cast<const std::uint32_t*>(locked.pBits);
    EXPECT_EQ(pixels[0], 0xFFFF0000u);
    EXPECT_EQ(pixels[1], 0x800000FFu);
    EXPECT_EQ(reduced->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL) << "locked twice";
    EXPECT_EQ(reduced->UnlockRect(), D3D_OK);

    // Refused: a copy of another size, into a render target, from a surface in memory, one in
    // GL's pool or of another format, and drawing into a surface in memory.
    EXPECT_EQ(d3d->GetRenderTargetData(surface, reduced), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d->GetRenderTargetData(surface, surface), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d->GetRenderTargetData(copy, copy), D3DERR_INVALIDCALL);
    // Starts as a non-null dummy, so the check for null below shows that the failed call cleared
    // it.
    IDirect3DSurface9* refused = reinterpret_cast<IDirect3DSurface9*>(1);
    EXPECT_EQ(d3d->CreateOffscreenPlainSurface(8, 4, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &refused, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(d3d->CreateOffscreenPlainSurface(8, 4, D3DFMT_D24S8, D3DPOOL_SYSTEMMEM, &refused, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d->CreateOffscreenPlainSurface(0, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &refused, nullptr),
              D3DERR_INVALIDCALL);
    // A surface in memory cannot be drawn into, and the next check shows the reverse: a render
    // target cannot be locked.
    EXPECT_EQ(d3d->SetRenderTarget(0, copy), D3DERR_INVALIDCALL);
    EXPECT_EQ(surface->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);

    fromCopy->Release();
    direct->Release();
    reduced->Release();
    copy->Release();
}

TEST_F(SurfaceFileTest, OtherFormatsAndRectanglesOutsideTheSurfaceAreRefused) {
    // A non-null dummy again, to show that a refused call sets the result to null.
    ID3DXBuffer* file = reinterpret_cast<ID3DXBuffer*>(1);
    EXPECT_EQ(D3DXSaveSurfaceToFileInMemory(&file, D3DXIFF_BMP, surface, nullptr, nullptr),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(file, nullptr);
    // In turn: past the right edge, left of the surface, empty in width, and with its bottom above
    // its top.
    for (const RECT& rect : {RECT{0, 0, 9, 4}, RECT{-1, 0, 4, 4}, RECT{3, 0, 3, 4}, RECT{0, 3, 8, 2}}) {
        EXPECT_EQ(D3DXSaveSurfaceToFileInMemory(&file, D3DXIFF_PNG, surface, nullptr, &rect),
                  D3DERR_INVALIDCALL);
        EXPECT_EQ(file, nullptr);
    }
    EXPECT_EQ(D3DXSaveSurfaceToFileInMemory(&file, D3DXIFF_PNG, nullptr, nullptr, nullptr),
              D3DERR_INVALIDCALL);
    // With no place for the result, the call has to fail without writing through the pointer.
    EXPECT_EQ(D3DXSaveSurfaceToFileInMemory(nullptr, D3DXIFF_PNG, surface, nullptr, nullptr),
              D3DERR_INVALIDCALL);
}

TEST(D3DXBuffer, HoldsTheSizeAskedFor) {
    ID3DXBuffer* buffer = nullptr;
    ASSERT_EQ(D3DXCreateBuffer(16, &buffer), D3D_OK);
    EXPECT_EQ(buffer->GetBufferSize(), 16u);
    EXPECT_NE(buffer->GetBufferPointer(), nullptr);
    buffer->Release();
}

} // namespace
