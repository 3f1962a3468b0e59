// Image file bytes decoded into RGBA pixels, the step of loading a texture that needs no device
// and may run on any thread; and a source of pictures decoded ahead of time, which the texture
// factories ask before decoding bytes themselves. Pages decode their pictures on worker threads
// that way, while the window's thread, the only one that touches GL, uploads them.
#pragma once

#include <cstddef>
#include <memory>

namespace d3d9 {

// The decoder's pixels: bytes R, G, B, A per pixel, rows top first.
struct DecodedPicture {
    int width = 0;
    int height = 0;
    bool hasAlpha = false; // the file had an alpha channel or a transparent colour
    std::unique_ptr<unsigned char, void (*)(void*)> rgba{nullptr, nullptr};

    std::size_t Count() const { return static_cast<std::size_t>(width) * static_cast<std::size_t>(height); }
};

// Decodes on the calling thread. False for bytes no decoder reads; the caller checks the size
// in the header (kMaxPicturePixels) first, as decoding allocates what the header asks for.
bool DecodePicture(const void* data, std::size_t size, DecodedPicture& picture);

// Pictures decoded ahead. While one is installed, a texture made from image bytes takes the
// picture it holds for exactly these bytes instead of decoding them; every check, message and
// upload stays the same. Installed, asked and withdrawn on the window's thread only.
class DecodedPictureSource {
public:
    virtual ~DecodedPictureSource() = default;
    // The picture decoded from bytes equal to these (size and content), handed over once;
    // false when it holds none or decoding them failed (the caller then decodes as always).
    virtual bool Take(const void* data, std::size_t size, DecodedPicture& picture) = 0;

    // The installed source, or null. Installing replaces the previous one; the caller gives it
    // back when done (sources nest).
    static DecodedPictureSource* Installed();
    static void Install(DecodedPictureSource* source);
};

} // namespace d3d9
