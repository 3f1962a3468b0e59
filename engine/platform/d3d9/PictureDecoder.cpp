// stb_image decodes; it keeps no state between calls (its failure reason is per thread), so
// pages decode on several threads at once.
#include "platform/d3d9/PictureDecoder.h"

#include <stb_image.h>

#include <limits>

namespace d3d9 {
namespace {

DecodedPictureSource* g_source = nullptr;

} // namespace

bool DecodePicture(const void* data, std::size_t size, DecodedPicture& picture) {
    // The decoder counts bytes in an int.
    if (!data || size == 0 || size > static_cast<std::size_t>(std::numeric_limits<int>::max())) return false;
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
