// stb_image decodes every format but PNG, which libpng reads: stb_image inflates a PNG's whole
// pixel stream before it looks at it, so a small file whose stream inflates to gigabytes behind
// a 1 x 1 header would take that much memory; libpng's progressive reader takes the rows the
// header promises and stops inflating there. Both keep no state between calls (stb_image's
// failure reason is per thread), so pages decode on several threads at once.
#include "platform/d3d9/PictureDecoder.h"

#include <png.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/d3d9/d3dx9.h"

namespace d3d9 {
namespace {

DecodedPictureSource* g_source = nullptr;

// What the reader's callbacks fill. Plain data: libpng leaves the frame by a long jump.
struct PngReading {
    unsigned char* rgba = nullptr; // malloc'd, width x height x 4
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int lastPass = 0;
    bool hasAlpha = false;
    bool complete = false; // the last pass's last row arrived
};

// The pixels as stb_image gives them: 8 bits a channel (16-bit ones keep their high byte),
// palettes and grey expanded to RGB, a transparent colour turned into alpha, and opaque alpha
// added where the file has none. No gamma is applied.
void OnPngHeader(png_structp png, png_infop info) {
    auto& reading = *static_cast<PngReading*>(png_get_progressive_ptr(png));
    int depth = 0;
    int color = 0;
    int interlace = 0;
    png_get_IHDR(png, info, &reading.width, &reading.height, &depth, &color, &interlace, nullptr, nullptr);
    if (static_cast<std::uint64_t>(reading.width) * reading.height > kMaxPicturePixels)
        png_error(png, "too many pixels");
    reading.hasAlpha = (color & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    reading.lastPass = png_set_interlace_handling(png) - 1;
    png_read_update_info(png, info);
    const std::size_t stride = std::size_t{reading.width} * 4;
    if (png_get_rowbytes(png, info) != stride) png_error(png, "unexpected row size");
    // Zeroed: the passes of an interlaced picture fill each row in parts.
    reading.rgba = static_cast<unsigned char*>(std::calloc(stride, reading.height));
    if (!reading.rgba) png_error(png, "out of memory");
}

void OnPngRow(png_structp png, png_bytep row, png_uint_32 number, int pass) {
    auto& reading = *static_cast<PngReading*>(png_get_progressive_ptr(png));
    if (!reading.rgba || number >= reading.height) return;
    png_progressive_combine_row(png, reading.rgba + std::size_t{number} * reading.width * 4, row);
    if (pass == reading.lastPass && number + 1 == reading.height) reading.complete = true;
}

[[noreturn]] void OnPngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Hands the file to the reader a block at a time until the last row arrived: neither the
// pixel stream beyond the rows nor the chunks after it are read. libpng reports a failure by
// jumping back to the setjmp here, so nothing in this frame may need a destructor.
bool ReadPng(png_structp png, png_infop info, const void* data, std::size_t size, PngReading* reading) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_progressive_read_fn(png, reading, &OnPngHeader, &OnPngRow, nullptr);
    constexpr std::size_t kBlock = 64 * 1024;
    // libpng only reads what it is given, though its signature does not say so.
    const auto bytes = static_cast<png_bytep>(const_cast<void*>(data));
    for (std::size_t at = 0; at < size && !reading->complete; at += kBlock)
        png_process_data(png, info, bytes + at, std::min(kBlock, size - at));
    return reading->complete;
}

bool DecodePng(const void* data, std::size_t size, DecodedPicture& picture) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &OnPngError, &OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // As lenient as stb_image: checksums are not checked, and the text and colour-profile
    // chunks, which nothing here reads, are skipped rather than inflated.
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
    png_set_benign_errors(png, 1);
    static const png_byte kSkipped[] = "iCCP\0iTXt\0tEXt\0zTXt\0sPLT";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkipped, 5);
    PngReading reading;
    const bool read = ReadPng(png, info, data, size, &reading);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!read) {
        std::free(reading.rgba);
        return false;
    }
    picture.width = static_cast<int>(reading.width);
    picture.height = static_cast<int>(reading.height);
    picture.hasAlpha = reading.hasAlpha;
    picture.rgba = {reading.rgba, &std::free};
    return true;
}

bool IsPng(const void* data, std::size_t size) {
    return size >= 8 && png_sig_cmp(static_cast<png_const_bytep>(data), 0, 8) == 0;
}

} // namespace

bool DecodePicture(const void* data, std::size_t size, DecodedPicture& picture) {
    // The decoder counts bytes in an int.
    if (!data || size == 0 || size > static_cast<std::size_t>(std::numeric_limits<int>::max())) return false;
    if (IsPng(data, size)) return DecodePng(data, size, picture);
    int components = 0;
    picture.rgba = {stbi_load_from_memory(static_cast<const stbi_uc*>(data), static_cast<int>(size),
                                          &picture.width, &picture.height, &components, 4),
                    &stbi_image_free};
    if (!picture.rgba) return false;
    picture.hasAlpha = components == 2 || components == 4;
    return true;
}

DecodedPictureSource* DecodedPictureSource::Installed() {
    return g_source;
}

void DecodedPictureSource::Install(DecodedPictureSource* source) {
    g_source = source;
}

} // namespace d3d9
