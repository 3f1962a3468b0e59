// Gradients: stops from XML, the strip across the object, and the property sheet.
#include "scene/objects/qrGradient.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "assets/qrAssetManager.h"
#include "assets/qrTexture.h"
#include "core/qrXML.h"
#include "scene/properties/qrPropColor.h"
#include "scene/properties/qrPropEnum.h"
#include "scene/properties/qrPropSlider.h"
#include "scene/properties/qrPropertySheet.h"

namespace {

// Draws colour bands from a map of stops sorted by position. Load and SetStop fill the map,
// UpdateGeometry turns it into a triangle strip tinted by the object's colour, and the property
// sheet edits the stored colours in place. SetStop, SetDirection and the sheet callback call
// Invalidate, while GetStopColor only hands out a reference and leaves that to its caller. White
// is the neutral stop colour, because multiplying by it leaves the tint as it is.
const qrColor kWhite(1.0f, 1.0f, 1.0f, 1.0f);

std::string Lower(std::string text) {
    // The character is taken as unsigned because std::tolower is undefined for negative values
    // other than EOF.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

qrGradient::qrGradient(qrObject* parent, std::string name) : qrImage(parent, std::move(name)) {
    // Lets qrImage::Load go on without a texture instead of reporting an error and failing.
    textureRequired_ = false;
}

void qrGradient::SetStop(float position, const qrColor& color) {
    // The test is negated so that a value that is not a number is caught here too; as a map key it
    // would break the ordering of the stops. For example 1.5 becomes 1 and -0.2 becomes 0.
    if (!(position < 1.0f))
        position = 1.0f;
    else if (position <= 0.0f)
        position = 0.0f;
    stops_[position] = color;
    Invalidate();
}

qrColor& qrGradient::GetStopColor(float position) {
    // The key is used as given, without the clamping done by SetStop.
    return stops_[position];
}

// ---------------------------------------------------------------- XML

bool qrGradient::Load(qrXML* cursor) {
    if (!qrImage::Load(cursor)) return false;
    // A gradient builds its own mesh in UpdateGeometry, so a shape taken from the base load is
    // dropped and the plain quad restored.
    if (!shapeName_.empty()) {
        shapeName_.clear();
        hasShape_ = false;
        geometry_.MakeUnitQuad();
    }
    qrTexture* none = qrAssetManager::GetNullTexture();
    if (textureName_.empty()) {
        SetTexture(none);
        textureName_ = "null";
    }
    // With no size given and no real texture to take one from, the gradient becomes 100 by 100.
    if (sizeUnset_ && (!texture_ || texture_ == none)) SetSizeXY(100.0f, 100.0f);

    const std::string direction = Lower(cursor->ReadString("direction", ""));
    direction_ = direction == "left"   ? kGradientLeft
                 : direction == "up"   ? kGradientUp
                 : direction == "down" ? kGradientDown
                                       : kGradientRight;

    // Stops are relative to the tint, which drawing applies: a stop without a colour is white.
    stops_.clear();
    // The short form and the Stop elements fill the same map, and later entries win: a Stop at
    // position 0 replaces the colour of "from".
    if (cursor->HasAttribute("from")) SetStop(0.0f, cursor->ReadColor("from", kWhite));
    if (cursor->HasAttribute("to")) SetStop(1.0f, cursor->ReadColor("to", kWhite));
    if (cursor->EnterChild("Stop")) {
        do {
            // A Stop without a position lands at the far end, so of several such stops just the
            // last one remains.
            const float position =
                cursor->HasAttribute("position") ? cursor->ReadFloat("position", 1.0f) : 1.0f;
            qrColor color = cursor->ReadColor("color", kWhite);
            // A separate opacity replaces the alpha that came with the colour; it is not
            // multiplied with it.
            if (cursor->HasAttribute("opacity")) color.a = cursor->ReadFloat("opacity", 1.0f);
            SetStop(position, color);
        } while (cursor->NextSibling("Stop"));
        cursor->LeaveChild();
    }
    return true;
}

bool qrGradient::Save(qrXML* cursor, int flags) {
    if (!qrImage::Save(cursor, flags)) return false;
    // The colours are written without the tint. Those given as "from" and "to" come out as stops
    // at 0 and 1, which Load reads back to the same map.
    for (const auto& [position, color] : stops_) {
        cursor->AddChild("Stop");
        cursor->WriteColor("color", color);
        cursor->WriteFloat("position", position);
        cursor->LeaveChild();
    }
    switch (direction_) {
    case kGradientLeft:
        cursor->WriteString("direction", "left");
        break;
    case kGradientUp:
        cursor->WriteString("direction", "up");
        break;
    case kGradientDown:
        cursor->WriteString("direction", "down");
        break;
    default:
        // Load falls back to right when the attribute is missing, so a plain save can leave it
        // out.
        if (flags == kSaveGame) cursor->WriteString("direction", "right");
        break;
    }
    return true;
}

// ---------------------------------------------------------------- geometry

void qrGradient::UpdateGeometry() {
    // The added ends are stored in the map, so from then on they are also saved and listed on the
    // property sheet.
    if (!stops_.count(0.0f)) stops_[0.0f] = kWhite;
    if (!stops_.count(1.0f)) stops_[1.0f] = kWhite;
    // Each stop gives one edge of two vertices: three stops make six vertices, which the strip
    // joins into four triangles.
    geometry_.Create(static_cast<unsigned>(2 * stops_.size()), false);
    for (const auto& [p, stop] : stops_) {
        const qrColor color(stop.r * color_.r, stop.g * color_.g, stop.b * color_.b, stop.a * color_.a);
        qrVector2 a, b;
        switch (direction_) {
        case kGradientLeft:
            // Positions are in the unit square. With direction left, a stop at 0.25 becomes the
            // vertical edge at x = 0.75.
            a = {1.0f - p, 0.0f};
            b = {1.0f - p, 1.0f};
            break;
        case kGradientUp:
            a = {0.0f, 1.0f - p};
            b = {1.0f, 1.0f - p};
            break;
        case kGradientDown:
            a = {0.0f, p};
            b = {1.0f, p};
            break;
        default:
            a = {p, 0.0f};
            b = {p, 1.0f};
            break;
        }
        geometry_.AddVertex(qrGeometryVertex::FromPositionColor(a, color));
        geometry_.AddVertex(qrGeometryVertex::FromPositionColor(b, color));
    }
    // The mesh has just been made anew, so texture and mask coordinates are mapped only after the
    // last vertex is in.
    qrRectF uv;
    GetUVRect(uv);
    MapCoordinates(uv);
    geometry_.SetPrimitiveType(qrGeometry::kTriangleStrip);
    geometry_.MarkDirty();
}

// ---------------------------------------------------------------- property sheet

void qrGradient::OnGradientPropertyChanged(qrProperty* property, void* user) {
    (void)property;
    if (auto* gradient = static_cast<qrGradient*>(user)) gradient->Invalidate();
}

void qrGradient::BuildPropertySheet(qrPropertySheet* sheet) {
    if (!sheet) return;
    void* const self = static_cast<qrGradient*>(this);
    BuildImageProperties(sheet);
    sheet->AddTitle("Gradient");
    qrPropEnum* direction = sheet->AddEnum("Direction", &direction_, &OnGradientPropertyChanged, self);
    // The choices stand in the order of the qrGradientDirection values 0 to 3, because the sheet
    // works on direction_ as a plain integer.
    for (const char* choice : {"Right", "Left", "Up", "Down"})
        direction->AddChoice(choice);
    int number = 1;
    for (auto& [position, color] : stops_) {
        (void)position;
        // The sheet keeps pointers into the map. Adding stops leaves them valid, but the clear in
        // Load does not, so a sheet has to be rebuilt after a load.
        sheet->AddColor("Color #" + std::to_string(number), &color, &OnGradientPropertyChanged, self);
        sheet->AddSlider("Opacity", &color.a, 0.0f, 1.0f, &OnGradientPropertyChanged, self);
        ++number;
    }
    BuildTransformProperties(sheet);
    BuildAppearanceProperties(sheet);
}
