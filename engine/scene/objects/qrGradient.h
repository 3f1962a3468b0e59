// The gradient ("Gradient"): colour stops along one direction drawn as a triangle strip,
// optionally over a texture. The stops are kept as given; drawing multiplies them by the
// object's tint, so fades and colour changes of the object show while the stops stay.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/qrColor.h"
#include "scene/objects/qrImage.h"

// Where position 0 lies: right puts it at the left edge, left at the right edge, up at the
// bottom, down at the top.
enum qrGradientDirection : std::int32_t {
    kGradientRight = 0,
    kGradientLeft = 1,
    kGradientUp = 2,
    kGradientDown = 3,
};

class qrGradient : public qrImage {
public:
    explicit qrGradient(qrObject* parent = nullptr, std::string name = {});

    bool IsA(std::string_view type) const override { return type == "Gradient" || qrImage::IsA(type); }
    const char* GetTypeName() const override { return "Gradient"; }

    bool Load(qrXML* cursor) override;
    bool Save(qrXML* cursor, int flags) override;
    // Completes the end stops, then two vertices per stop across the object.
    void UpdateGeometry() override;
    void BuildPropertySheet(qrPropertySheet* sheet) override;

    // The position is clamped to 0..1 (not a number gives 1); the stop there takes the colour.
    void SetStop(float position, const qrColor& color);
    // The stop at exactly that position, made opaque black when there is none.
    qrColor& GetStopColor(float position);
    const std::map<float, qrColor>& GetStops() const { return stops_; }
    qrGradientDirection GetDirection() const { return static_cast<qrGradientDirection>(direction_); }
    void SetDirection(qrGradientDirection direction) {
        direction_ = direction;
        Invalidate();
    }

    static void OnGradientPropertyChanged(qrProperty* property, void* user);

private:
    std::map<float, qrColor> stops_;
    std::int32_t direction_ = kGradientRight;
};
