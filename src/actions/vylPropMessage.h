// A read-only line of text in a property sheet (a hint or a notice instead of a setting). It
// has no label and no value; the two numbers are kept for the sheet's viewer.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "scene/properties/qrProperty.h"

class vylPropMessage : public qrProperty {
public:
    vylPropMessage(std::string message, int first, int second)
        : qrProperty(std::string()), message_(std::move(message)), first_(first), second_(second) {
        SetReadOnly(true);
    }

    std::unique_ptr<qrProperty> Clone() const override {
        return std::unique_ptr<qrProperty>(new vylPropMessage(*this));
    }
    int GetType() const override { return kPropertyMessage; }
    std::string GetString() const override { return message_; }

    const std::string& GetMessage() const { return message_; }
    int GetFirst() const { return first_; }
    int GetSecond() const { return second_; }

protected:
    vylPropMessage(const vylPropMessage& other) = default;

private:
    std::string message_;
    int first_;
    int second_;
};
