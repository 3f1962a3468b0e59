// The head of a sheet section: its label is the section's title; it holds no value. The
// flag is the panel's (whether the section shows open), true for a new title.
#pragma once

#include <string>
#include <utility>

#include "scene/properties/qrProperty.h"

class qrPropTitle : public qrProperty {
public:
    explicit qrPropTitle(std::string title) : qrProperty(std::move(title)) {}

    std::unique_ptr<qrProperty> Clone() const override {
        return std::unique_ptr<qrProperty>(new qrPropTitle(*this));
    }
    int GetType() const override { return kPropertyTitle; }

    bool IsExpanded() const { return expanded_; }
    void SetExpanded(bool expanded) { expanded_ = expanded; }

private:
    bool expanded_ = true;
};
