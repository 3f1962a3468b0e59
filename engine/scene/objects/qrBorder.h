// The border ("Border"): a texture stretched over the object's rectangle as a nine-part
// frame. The texture's four quarters are the square corners, which keep their size; the texel
// row and column through the texture's centre stretch along the edges and over the middle.
#pragma once

#include <string>

#include "scene/objects/qrImage.h"

class qrBorder : public qrImage {
public:
    explicit qrBorder(qrObject* parent = nullptr, std::string name = {});

    bool IsA(std::string_view type) const override { return type == "Border" || qrImage::IsA(type); }
    const char* GetTypeName() const override { return "Border"; }

    // "texture" and the flipable attributes only; false (logged) when the texture is missing.
    bool Load(qrXML* cursor) override;
    bool Save(qrXML* cursor, int flags) override;
    // Three strips of eight vertices in object pixels.
    void UpdateGeometry() override;
    void DrawSelf() override;
    void OnResized(const qrVector2& size) override;

    // Half the texture's picture, no more than half the object, the smaller axis for both.
    float GetCornerSize() const;

private:
    void BuildRow(unsigned first, float top, float height, float vTop, float vBottom, const qrRectF& uv,
                  float corner);
};
