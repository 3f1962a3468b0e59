// A text property. Numbers become their printf forms; as a bool the text is false only for
// "0", "", "false", "FALSE", "no" and "No".
#pragma once

#include <string>
#include <utility>

#include "scene/properties/qrProperty.h"

class qrPropString : public qrProperty {
public:
    explicit qrPropString(std::string label) : qrProperty(std::move(label)) {}

    std::unique_ptr<qrProperty> Clone() const override;
    int GetType() const override { return kPropertyString; }

    void SetString(const std::string& text) override;
    void SetBool(bool value) override;
    void SetFloat(float value) override;
    void SetInt(int value) override;
    float GetFloat() const override;
    int GetInt() const override;
    bool GetBool() const override;
    std::string GetString() const override;

protected:
    // Stores the text without writing the bound field.
    void StoreText(const std::string& text) { text_ = text; }
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};
