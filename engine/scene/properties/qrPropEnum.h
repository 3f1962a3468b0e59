// A choice among labels, held as an index (0 .. 0x7FFFFFFF). As text it is the label at the
// index, "##OUT_OF_BOUNDS##" for an index outside the list; setting a text picks the first
// equal label (0 when none) without writing the bound field.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "scene/properties/qrPropInt.h"

class qrPropEnum : public qrPropInt {
public:
    explicit qrPropEnum(std::string label) : qrPropInt(std::move(label), 0, 0x7FFFFFFF) {}

    std::unique_ptr<qrProperty> Clone() const override;
    int GetType() const override { return kPropertyEnum; }

    void SetString(const std::string& text) override;
    std::string GetString() const override;

    void AddChoice(const std::string& label) { choices_.push_back(label); }
    const std::vector<std::string>& GetChoices() const { return choices_; }

private:
    std::vector<std::string> choices_;
};
