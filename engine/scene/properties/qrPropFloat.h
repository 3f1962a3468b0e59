// A float property kept within [minimum, maximum]: a value below the minimum becomes the
// minimum, then one above the maximum becomes the maximum.
#pragma once

#include <string>
#include <utility>

#include "scene/properties/qrProperty.h"

class qrPropFloat : public qrProperty {
public:
    qrPropFloat(std::string label, float minimum, float maximum)
        : qrProperty(std::move(label)), minimum_(minimum), maximum_(maximum) {}

    std::unique_ptr<qrProperty> Clone() const override;
    int GetType() const override { return kPropertyFloat; }

    void SetString(const std::string& text) override;
    void SetBool(bool value) override;
    void SetFloat(float value) override;
    void SetInt(int value) override;
    float GetFloat() const override;
    int GetInt() const override;
    bool GetBool() const override;
    std::string GetString() const override;

    float GetMinimum() const { return minimum_; }
    float GetMaximum() const { return maximum_; }

private:
    void Store(float value);

    float value_ = 0.0f;
    float minimum_;
    float maximum_;
};
