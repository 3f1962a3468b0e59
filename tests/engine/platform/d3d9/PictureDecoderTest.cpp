// The picture decoder's PNG reading: every colour type and depth gives the RGBA pixels stb_image
// (which reads the other formats) gives for the same file, interlaced or not, and a file cut
// short in its pixels is refused as stb_image refuses it.
#include <gtest/gtest.h>
#include <png.h>
#include <stb_image.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d9/PictureDecoder.h"

namespace {

// One picture to encode and compare, with `what` naming it in a failure. Colour type and depth
// have to be a pair PNG allows, such as RGB at 8 or 16: libpng refuses others, and EncodePng then
// returns an empty string.
struct PngKind {
    const char* what;
    int color; // PNG_COLOR_TYPE_...
    int depth;
    bool interlaced;
    bool transparentColor; // a tRNS chunk
};

// libpng's output: the bytes appended to a string.
void Append(png_structp png, png_bytep data, png_size_t size) {
    // libpng hands the file over in many pieces, so each call adds to what is already there. The
    // io pointer is the string WritePng registered.
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}

// Given with Append because libpng would otherwise use its default flush, which takes the io
// pointer for a FILE.
void FlushNothing(png_structp) {}

// Samples per pixel as stored in the file. Grey and palette pictures both fall to the default,
// since a palette pixel is a single index.
int Channels(int color) {
    switch (color) {
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return 4;
    default:
        return 1;
    }
}

// A sample of channel `c` at (x, y) within the depth's range: varied enough that every
// conversion shows.
unsigned Sample(unsigned x, unsigned y, int c, int depth) {
    const unsigned most = (1u << depth) - 1;
    // The remainder keeps the value within the depth: at (1, 0), channel 0, the sum is 37, which
    // stays 37 at 8 bits and becomes 5 at 4 bits.
    return (x * 37u + y * 91u + static_cast<unsigned>(c) * 53u + x * y * 11u) % (most + 1);
}

// Rows packed as the file holds them: several samples a byte below 8 bits, two bytes (high
// first) at 16.
std::vector<std::vector<png_byte>> Rows(const PngKind& kind, unsigned width, unsigned height) {
    const int channels = Channels(kind.color);
    std::vector<std::vector<png_byte>> rows(height);
    for (unsigned y = 0; y < height; ++y) {
        std::vector<png_byte>& row = rows[y];
        // Rounded up to whole bytes: 13 one-bit pixels need (13 + 7) / 8 = 2 bytes. The zero fill
        // matters, as the shallow depths below only OR their bits in.
        row.assign((std::size_t{width} * channels * kind.depth + 7) / 8, 0);
        for (unsigned x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                const unsigned value = Sample(x, y, c, kind.depth);
                // The sample's offset in bits from the start of its row.
                const std::size_t bit = (std::size_t{x} * channels + c) * kind.depth;
                if (kind.depth == 16) {
                    row[bit / 8] = static_cast<png_byte>(value >> 8);
                    row[bit / 8 + 1] = static_cast<png_byte>(value);
                } else {
                    // The leftmost sample takes the highest bits: at 2 bits, x = 1 starts at bit 2
                    // and shifts by 8 - 2 - 2 = 4. At 8 bits the shift is 0.
                    row[bit / 8] |= static_cast<png_byte>(value << (8 - kind.depth - bit % 8));
                }
            }
    }
    return rows;
}

// libpng reports a failure by jumping back to the setjmp here, so nothing in this frame may
// need a destructor.
bool WritePng(png_structp png, png_infop info, const PngKind* kind, unsigned width, unsigned height,
              png_bytepp rows, std::string* out) {
    // Has to come before the libpng calls below, which jump here when they fail; setjmp then
    // returns non-zero.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, out, &Append, &FlushNothing);
    // For an interlaced file the rows stay whole: png_write_image makes the seven Adam7 passes
    // from them itself.
    png_set_IHDR(png, info, width, height, kind->depth, kind->color,
                 kind->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Sixteen entries are enough for palettes of up to 4 bits. The counts passed below are 1 <<
    // depth, so an 8-bit palette case would read past both arrays.
    png_color palette[16];
    png_byte alphas[16];
    for (int i = 0; i < 16; ++i) {
        palette[i] = {static_cast<png_byte>(i * 16), static_cast<png_byte>(255 - i * 9),
                      static_cast<png_byte>(i * 5)};
        // Runs from 0 for entry 0 to 15 * 17 = 255 for entry 15.
        alphas[i] = static_cast<png_byte>(i * 17);
    }
    if (kind->color == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette, 1 << kind->depth);
    if (kind->transparentColor) {
        png_color_16 color{};
        // The transparent colour is that of pixel (1, 0), so at least one pixel must come out
        // transparent. At 8 bits per channel it is 37, 90, 143.
        color.gray = static_cast<png_uint_16>(Sample(1, 0, 0, kind->depth));
        color.red = static_cast<png_uint_16>(Sample(1, 0, 0, kind->depth));
        color.green = static_cast<png_uint_16>(Sample(1, 0, 1, kind->depth));
        color.blue = static_cast<png_uint_16>(Sample(1, 0, 2, kind->depth));
        const bool indexed = kind->color == PNG_COLOR_TYPE_PALETTE;
        // A palette takes one alpha per entry, the other colour types the single colour.
        png_set_tRNS(png, info, indexed ? alphas : nullptr, indexed ? 1 << kind->depth : 0, &color);
    }
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

// Owns the rows, the pointers and the output, because WritePng may be left by a jump. An empty
// string means the encoding failed.
std::string EncodePng(const PngKind& kind, unsigned width, unsigned height) {
    std::vector<std::vector<png_byte>> rows = Rows(kind, width, height);
    std::vector<png_bytep> pointers;
    for (auto& row : rows)
        pointers.push_back(row.data());
    std::string file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // `info` is null when either structure could not be created, and nothing is written then.
    const bool written = info && WritePng(png, info, &kind, width, height, pointers.data(), &file);
    png_destroy_write_struct(&png, &info);
    return written ? file : std::string();
}

TEST(PictureDecoder, PngsOfEveryKindGiveThePixelsStbImageGives) {
    const PngKind kinds[] = {
        {"grey 1 bit", PNG_COLOR_TYPE_GRAY, 1, false, false},
        {"grey 2 bits interlaced", PNG_COLOR_TYPE_GRAY, 2, true, false},
        {"grey 4 bits with a transparent grey", PNG_COLOR_TYPE_GRAY, 4, false, true},
        {"grey 8 bits", PNG_COLOR_TYPE_GRAY, 8, false, false},
        {"grey 16 bits with a transparent grey", PNG_COLOR_TYPE_GRAY, 16, false, true},
        {"grey and alpha 8 bits", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
        {"grey and alpha 16 bits interlaced", PNG_COLOR_TYPE_GRAY_ALPHA, 16, true, false},
        {"RGB 8 bits", PNG_COLOR_TYPE_RGB, 8, false, false},
        {"RGB 8 bits with a transparent colour", PNG_COLOR_TYPE_RGB, 8, false, true},
        {"RGB 16 bits interlaced", PNG_COLOR_TYPE_RGB, 16, true, false},
        {"RGBA 8 bits", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false},
        {"RGBA 8 bits interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false},
        {"RGBA 16 bits", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false},
        {"palette 1 bit", PNG_COLOR_TYPE_PALETTE, 1, false, false},
        {"palette 4 bits with alphas", PNG_COLOR_TYPE_PALETTE, 4, false, true},
        {"palette 4 bits with alphas interlaced", PNG_COLOR_TYPE_PALETTE, 4, true, true},
    };
    for (const PngKind& kind : kinds) {
        SCOPED_TRACE(kind.what);
        // Thirteen pixels do not fill whole bytes below 8 bits per sample, so the row ends are
        // tested too.
        const std::string file = EncodePng(kind, 13, 7);
        ASSERT_FALSE(file.empty());
        int width = 0, height = 0, components = 0;
        // Asking for 4 components gives 8-bit RGBA whatever the file holds. The deleter also frees
        // the pixels when an ASSERT leaves the test early.
        const std::unique_ptr<stbi_uc, void (*)(void*)> expected(
            stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(file.data()),
                                  static_cast<int>(file.size()), &width, &height, &components, 4),
            &stbi_image_free);
        ASSERT_NE(expected, nullptr);
        d3d9::DecodedPicture picture;
        ASSERT_TRUE(d3d9::DecodePicture(file.data(), file.size(), picture));
        ASSERT_EQ(picture.width, 13);
        ASSERT_EQ(picture.height, 7);
        // The size is asserted first because the expected buffer holds just 13 * 7 * 4 = 364
        // bytes.
        EXPECT_EQ(std::memcmp(picture.rgba.get(), expected.get(), picture.Count() * 4), 0);
    }
}

TEST(PictureDecoder, APngCutShortInItsPixelsIsRefused) {
    const std::string file = EncodePng({"RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false}, 64, 64);
    // Finds the type field of the first pixel chunk; the compressed data starts 4 bytes later.
    const std::size_t pixels = file.find("IDAT");
    ASSERT_NE(pixels, std::string::npos);
    // The first cut leaves 36 bytes after the chunk's type, the second half of the file. Only the
    // length passed is shortened.
    for (const std::size_t kept : {pixels + 40, file.size() / 2}) {
        SCOPED_TRACE(kept);
        d3d9::DecodedPicture picture;
        EXPECT_FALSE(d3d9::DecodePicture(file.data(), kept, picture));
    }
}

} // namespace
