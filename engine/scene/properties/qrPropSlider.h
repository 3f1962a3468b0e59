// A float property that the panel shows as a slider between its bounds.
#pragma once

#include "scene/properties/qrPropFloat.h"

class qrPropSlider : public qrPropFloat {
public:
    qrPropSlider(std::string label, float minimum, float maximum)
        : qrPropFloat(std::move(label), minimum, maximum) {}

    std::unique_ptr<qrProperty> Clone() const override {
        return std::unique_ptr<qrProperty>(new qrPropSlider(*this));
    }
    int GetType() const override { return kPropertySlider; }
};
