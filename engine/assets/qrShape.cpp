// Shapes from their definitions.
#include "assets/qrShape.h"

#include <algorithm>

#include "assets/qrAssetSceneHooks.h"
#include "core/StringUtils.h"
#include "core/qrXML.h"

// Replaces the old points with the definition's, then normalises them whatever the type. A
// definition without points still loads, as an empty shape.
bool qrShape::Load(qrXML* cursor) {
    if (!cursor) return false;
    name_ = cursor->ReadString("name", "");
    points_.clear();
    if (cursor->EnterChild("Point")) {
        do {
            qrGeometryVertex point;
            point.Read(cursor);
            points_.push_back(point);
        } while (cursor->NextSibling("Point"));
        // Back to the shape's own element, since "type" is read from it next.
        cursor->LeaveChild();
    }
    const std::string type = ToLowerCopy(cursor->ReadString("type", ""));
    primitiveType_ = type == "fan" ? kTriangleFan : type == "list" ? kTriangleList : kTriangleStrip;
    Normalize();
    return true;
}

// Shifts and scales x and y separately, so proportions are not kept; z is untouched. With x values
// 10, 15 and 30 the minimum is 10 and the extent 20, giving 0, 0.25 and 1.
void qrShape::Normalize() {
    // The bounds start at the opposite ends of the float range, so the first point sets all four.
    float minX = 3.4028235e38f;
    float minY = 3.4028235e38f;
    float maxX = -3.4028235e38f;
    float maxY = -3.4028235e38f;
    for (const qrGeometryVertex& point : points_) {
        minX = std::min(minX, point.x);
        maxX = std::max(maxX, point.x);
        minY = std::min(minY, point.y);
        maxY = std::max(maxY, point.y);
    }
    // A shape flat along one axis divides by 1 instead of zero, and its points land on 0 there.
    const float extentX = maxX - minX != 0.0f ? maxX - minX : 1.0f;
    const float extentY = maxY - minY != 0.0f ? maxY - minY : 1.0f;
    for (qrGeometryVertex& point : points_) {
        point.x = (point.x - minX) / extentX;
        point.y = (point.y - minY) / extentY;
        if (point.autoUV) {
            point.u = point.x;
            point.v = point.y;
        }
        if (point.autoMaskUV) {
            point.maskU = point.x;
            point.maskV = point.y;
        }
    }
}

bool qrShape::Save(qrXML* cursor) {
    if (!cursor) return false;
    cursor->WriteString("name", name_);
    for (const qrGeometryVertex& point : points_) {
        cursor->AddChild("Point");
        cursor->WriteVector3("coord", qrVector3{point.x, point.y, point.z});
        if (!point.autoUV) cursor->WriteVector2("uv", qrVector2{point.u, point.v});
        if (!point.autoMaskUV) cursor->WriteVector2("mask-uv", qrVector2{point.maskU, point.maskV});
        cursor->LeaveChild();
    }
    // These are the words Load recognises, so the primitive type survives saving and loading.
    const char* type = primitiveType_ == kTriangleList  ? "list"
                       : primitiveType_ == kTriangleFan ? "fan"
                                                        : "strip";
    cursor->WriteString("type", type);
    return true;
}

qrObject* qrShape::CreatePreview() {
    if (points_.size() < 3) return nullptr;
    // The preview comes from a hook; while none is set the result is null.
    const auto& create = AssetSceneHooks().createShapePreview;
    return create ? create(this) : nullptr;
}
