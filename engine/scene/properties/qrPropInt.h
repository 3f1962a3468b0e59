// An integer property kept within [minimum, maximum]: a value below the minimum becomes the
// minimum, then one above the maximum becomes the maximum.
#pragma once

#include <string>
#include <utility>

#include "scene/properties/qrProperty.h"

class qrPropInt : public qrProperty {
public:
    qrPropInt(std::string label, int minimum, int maximum)
        : qrProperty(std::move(label)), minimum_(minimum), maximum_(maximum) {}

    std::unique_ptr<qrProperty> Clone() const override;
    int GetType() const override { return kPropertyInt; }

    void SetString(const std::string& text) override;
    void SetBool(bool value) override;
    void SetFloat(float value) override;
    void SetInt(int value) override;
    float GetFloat() const override;
    int GetInt() const override;
    bool GetBool() const override;
    std::string GetString() const override;

    int GetMinimum() const { return minimum_; }
    int GetMaximum() const { return maximum_; }

protected:
    // Stores the clamped value without writing the bound field.
    void StoreValue(int value);
    int Value() const { return value_; }

private:
    int value_ = 0;
    int minimum_;
    int maximum_;
};
