// A colour property that edits the owner's qrColor in place (it has no binding). Text is
// read as any colour form and written as "r,g,b,a"; as an int it is the packed 0xAARRGGBB.
// Its change callback lives in the property's own fields, for the panel to call.
#pragma once

#include <string>
#include <utility>

#include "scene/properties/qrProperty.h"

class qrColor;

class qrPropColor : public qrProperty {
public:
    qrPropColor(std::string label, qrColor* target) : qrProperty(std::move(label)), target_(target) {}

    // The clone edits the same colour.
    std::unique_ptr<qrProperty> Clone() const override;
    int GetType() const override { return kPropertyColor; }

    void SetString(const std::string& text) override;
    void SetInt(int argb) override;
    float GetFloat() const override { return 0.0f; }
    int GetInt() const override;
    bool GetBool() const override { return false; }
    std::string GetString() const override;

    qrColor* GetTarget() const { return target_; }

private:
    qrColor* target_;
};
