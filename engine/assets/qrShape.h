// The "Shape" asset: a polygon (points and how they form triangles) that image objects draw in
// place of their unit quad. The points are normalised into the unit square at load, so the
// object's size scales them; points without their own texture coordinates take the position.
#pragma once

#include <string>
#include <vector>

#include "assets/qrResource.h"
#include "render/qrGeometryVertex.h"

class qrShape : public qrResource {
public:
    // The primitive numbers the geometry draws with.
    static constexpr int kTriangleList = 4;
    static constexpr int kTriangleStrip = 5;
    static constexpr int kTriangleFan = 6;

    static qrResource* Create() { return new qrShape(); }

    std::string GetTypeName() const override { return "Shape"; }
    // "type" ("list", "strip" or "fan", any case; strip otherwise) and the "Point" children.
    bool Load(qrXML* cursor) override;
    // "name", the normalised points (texture coordinates only where they are not automatic),
    // and "type".
    bool Save(qrXML* cursor) override;
    // Null for fewer than 3 points.
    qrObject* CreatePreview() override;

    // Maps the points into the unit square; automatic coordinates follow the new positions.
    void Normalize();

    const std::vector<qrGeometryVertex>& GetPoints() const { return points_; }
    int GetPrimitiveType() const { return primitiveType_; }

private:
    std::vector<qrGeometryVertex> points_;
    int primitiveType_ = kTriangleStrip;
};
