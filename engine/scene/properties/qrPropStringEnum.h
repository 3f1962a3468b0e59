// A text property with a list of suggested texts. As an int it is the index of the first
// choice equal to the text (-1 when none); setting an index picks that choice without
// writing the bound field, and an index outside the list is ignored.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "scene/properties/qrPropString.h"

class qrPropStringEnum : public qrPropString {
public:
    explicit qrPropStringEnum(std::string label) : qrPropString(std::move(label)) {}

    std::unique_ptr<qrProperty> Clone() const override;
    int GetType() const override { return kPropertyStringEnum; }

    void SetInt(int index) override;
    int GetInt() const override;

    void AddChoice(const std::string& text) { choices_.push_back(text); }
    const std::vector<std::string>& GetChoices() const { return choices_; }

private:
    std::vector<std::string> choices_;
};
