// An angle held in radians and edited in degrees. Every value is brought into a range:
// -2 pi .. 2 pi for a signed angle, 0 .. 2 pi for an unsigned one. Texts read and write
// degrees, written with a trailing degree sign.
#pragma once

#include <string>
#include <utility>

#include "scene/properties/qrProperty.h"

class qrPropAngle : public qrProperty {
public:
    qrPropAngle(std::string label, bool isSigned) : qrProperty(std::move(label)), signed_(isSigned) {}

    std::unique_ptr<qrProperty> Clone() const override;
    int GetType() const override { return kPropertyAngle; }

    void SetString(const std::string& degrees) override;
    void SetBool(bool value) override;
    void SetFloat(float radians) override;
    void SetInt(int radians) override;
    float GetFloat() const override;
    int GetInt() const override;
    bool GetBool() const override;
    std::string GetString() const override;

    bool IsSigned() const { return signed_; }

    // The range rule alone; NaN becomes 0.
    static float Normalize(float radians, bool isSigned);

private:
    float value_ = 0.0f;
    bool signed_;
};
