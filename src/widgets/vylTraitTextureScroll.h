// The common part of the two texture-scrolling traits: an image's texture and/or its mask
// slide along one axis (u or v) through the trait's range, once per interval. Attaching the
// trait makes the image's texture repeat so that the scrolled picture wraps; taking it off
// puts the offsets of its axis back to 0 (the texture keeps repeating). The phase is never
// saved: scrolling starts again from the beginning after a saved game is restored.
#pragma once

#include <cstdint>

#include "widgets/vylTraitTransformBase.h"

class vylTraitTextureScroll : public vylTraitTransformBase {
public:
    enum Target : std::uint32_t { kImage = 1, kMask = 2, kBoth = 3 };

    bool Update(float dt, qrObject* target) override;
    bool CanAttachTo(qrObject* object) const override { return IsOfType(object, "Image"); }
    // An image starts repeating its texture.
    void OnAttach(qrObject* target, bool restoring) override;
    // The offsets of the axis back to 0.
    void OnDetach(qrObject* target) override;
    // The base's attributes, then "target": "both", "mask", else the image only.
    bool Load(qrXML* cursor) override;
    // Always as a definition (no "counter"), then "target" unless it is the image only.
    bool Save(qrXML* cursor, int flags) override;

    std::uint32_t GetTarget() const { return target_; }
    void SetTarget(std::uint32_t target) { target_ = target; }

protected:
    enum Axis { kU, kV };
    explicit vylTraitTextureScroll(Axis axis) : axis_(axis) {}

private:
    // The texture and mask offsets of the axis, as the target bits say.
    void ApplyOffset(qrObject* object, float offset, std::uint32_t bits) const;

    Axis axis_;
    std::uint32_t target_ = kImage;
};
