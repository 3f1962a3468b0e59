// The action "showat": shows an object of the current scene standing on the bottom of the
// stage, in the middle ("at" 0), on the right (1) or on the left (2), mirrored or not
// ("mirror"), at once or fading in over "time". Any other "at" stands in the middle.
#pragma once

#include <cstdint>
#include <string>

#include "actions/vylActManipulate.h"
#include "core/qrMath.h"
#include "story/vylActionTexts.h"

class qrObject;

class vylActShowAt : public vylActionTexts<vylActShowAt, vylActManipulate> {
public:
    static constexpr const char* kKey = "showat";
    static constexpr const char* kDisplayName = "Show object at ...";
    static constexpr const char* kDescription = "Show and position an object";

    enum Place : std::int32_t { kMiddle = 0, kRight = 1, kLeft = 2 };

    vylActShowAt();

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // "object", "wait", "time", "at", "mirror".
    void Sync(vylActionSerializer& s) override;
    void Execute() override;
    bool ApplyPreview(bool editing) override;
    void RevertPreview() override;
    // The chosen object's place and mirror flag are what the preview puts back.
    void CaptureTargetState(vylObject* target) override;
    std::string GetCaption() const override;

    // Where the object stands on a canvas of that size: its middle on the place's anchor, its
    // bottom edge on the canvas's.
    static qrVector2 PlaceOnCanvas(const qrObject& object, std::int32_t place, int width, int height);

private:
    void PutInPlace(qrObject& object) const;

    std::int32_t place_ = kMiddle;
    bool mirror_ = false;
    bool previewVisible_ = false;
    bool previewMirror_ = false;
    qrVector2 previewPosition_;
};
