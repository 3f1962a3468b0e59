// A yes/no property. As text it reads false only for "", "false", "FALSE", "no" and "NO"
// (so "0" is true) and writes "true" or "false"; as a number it is 1 or 0.
#pragma once

#include <string>
#include <utility>

#include "scene/properties/qrProperty.h"

class qrPropBool : public qrProperty {
public:
    explicit qrPropBool(std::string label) : qrProperty(std::move(label)) {}

    std::unique_ptr<qrProperty> Clone() const override;
    int GetType() const override { return kPropertyBool; }

    void SetString(const std::string& text) override;
    void SetBool(bool value) override;
    void SetFloat(float value) override;
    void SetInt(int value) override;
    float GetFloat() const override;
    int GetInt() const override;
    bool GetBool() const override;
    std::string GetString() const override;

private:
    bool value_ = false;
};
