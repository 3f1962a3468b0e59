// A value of up to four components, each possibly a percentage of a reference size (held as
// a fraction: "50%" is 0.5). Only x and y are ever resolved against a reference.
#pragma once

#include <string>
#include <vector>

#include "core/qrMath.h"

class qrDimension {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    qrDimension() = default;
    qrDimension(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    explicit qrDimension(const std::string& text) { Parse(text); }

    // Comma list; "%" marks a component as a percentage. "50%" alone sets all four.
    void Parse(const std::string& text);
    // x and y, percentages multiplied by the reference's x and y.
    void Resolve(qrVector2& out, const qrVector2& reference) const;

    bool IsPercent(int index) const;
    void SetPercentFlag(int index, bool percent);
    void ClearPercentFlags() { percent_.clear(); }
    bool HasAnyPercent() const;
    // Overwrites only the components that are not percentages.
    void SetAbsoluteComponents(float x_, float y_, float z_, float w_);

    float Component(int index) const;
    // "%g", or for a percentage the value times 100 as "%g%%"; "" for an index outside 0..3.
    std::string FormatComponent(int index) const;

private:
    std::vector<unsigned char> percent_;
};
