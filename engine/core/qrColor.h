// The colour value: four floats red, green, blue, alpha, nominally 0..1 and never clamped.
// Text forms: a colour name ("light blue"), "#RRGGBB", "#AARRGGBB" or a comma list r,g,b[,a].
// Packed form 0xAARRGGBB: each component times 255, truncated toward zero and saturated to 0..255
// (NaN packs as 0). The floats themselves stay as set: only what is packed or written as "#" text
// is held to a byte.
#pragma once

#include <cstdint>
#include <string>

class qrColor {
public:
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;

    qrColor() = default;
    qrColor(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}
    explicit qrColor(std::uint32_t argb) { SetARGB(argb); }
    explicit qrColor(const std::string& text) { Parse(text); }

    void Assign(const qrColor& other) { *this = other; }
    void SetARGB(std::uint32_t argb);
    void AssignARGB(std::uint32_t argb) { SetARGB(argb); }
    bool SetFromString(const std::string& text) { return Parse(text); }

    // A name, six or eight hexadecimal digits after "#", or a comma list. Unrecognised text
    // leaves opaque black and returns false.
    bool Parse(const std::string& text);
    // "#RRGGBB" when alpha is exactly 1, else "#AARRGGBB"; each byte as ToARGB packs it.
    std::string AsString() const;
    // The comma form alone: r,g[,b[,a]] from opaque black, numbers as written, no clamping.
    void ParseComponents(const std::string& text);
    std::uint32_t ToARGB() const;

    // The one rule by which a colour becomes bytes, for every place that packs one: a value
    // already scaled to 0..255 (a component times 255, or a byte times a factor) truncated toward
    // zero and saturated to 0..255; NaN gives 0.
    static std::uint32_t SaturatedByte(double scaled);
    // One component as ToARGB packs it: SaturatedByte(value * 255), so 0.5 gives 0x7F, 1.2 0xFF
    // and -0.05 0x00.
    static std::uint32_t ComponentByte(float value);

    // Interpolates by |fmod(t, 1)|: t = 1 gives `from`, 1.25 a quarter of the way.
    static void Lerp(qrColor& out, const qrColor& from, const qrColor& to, float t);

    // Fills the named-colour table (idempotent; the table also fills itself on first use).
    static void RegisterNamedColors();
    static bool FindNamedColor(const std::string& name, qrColor& out);

    bool operator==(const qrColor&) const = default;
};
