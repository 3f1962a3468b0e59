// A multi-line text property: a text property that the panel edits in a larger box.
#pragma once

#include "scene/properties/qrPropString.h"

class qrPropLongString : public qrPropString {
public:
    explicit qrPropLongString(std::string label) : qrPropString(std::move(label)) {}

    std::unique_ptr<qrProperty> Clone() const override {
        return std::unique_ptr<qrProperty>(new qrPropLongString(*this));
    }
    int GetType() const override { return kPropertyLongString; }
};
