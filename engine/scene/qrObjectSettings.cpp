// The scene object's settings: its XML element (common attributes, modifiers, children,
// exposed attributes, bindings), its sockets, its property sheets and its inspection report.
#include <cfloat>
#include <cmath>

#include "assets/qrAssetManager.h"
#include "assets/qrShape.h"
#include "core/qrAttributeSocket.h"
#include "core/qrXML.h"
#include "scene/modifiers/qrObjectModifier.h"
#include "scene/modifiers/qrObjectModifierFactory.h"
#include "scene/properties/qrPropAngle.h"
#include "scene/properties/qrPropColor.h"
#include "scene/properties/qrPropEnum.h"
#include "scene/properties/qrPropFloat.h"
#include "scene/properties/qrPropSlider.h"
#include "scene/properties/qrPropString.h"
#include "scene/properties/qrPropertySheet.h"
#include "scene/qrObject.h"
#include "scene/qrObjectTypeRegistry.h"

namespace {

// Reads a scene object from XML, writes it back, and exposes its fields to sockets and property
// sheets. Load sets the object's own layout and look first, then its modifiers, children, exposed
// attributes and bindings; Save writes these groups in the same order and leaves out many values
// that equal Load's defaults. Both walk the tree through one shared cursor, so each element
// entered must be left again. Sockets and sheets hold pointers straight to the fields, and
// callbacks do the follow-up work that a direct write skips.
constexpr int kNameLabelColor = 0xDDFFDD;
constexpr int kSizeLabelColor = 0xFFEEDD;
constexpr int kRotationLabelColor = 0xDFFFDD;
constexpr int kScaleLabelColor = 0xCBE8FF;

// A property that is null or has no sheet counts as not suppressed, so the callback goes ahead.
bool SuppressedBy(const qrProperty* property) {
    return property && property->GetSheet() && property->GetSheet()->NotificationsSuppressed();
}

// The match is exact and case-sensitive. Other text, including a missing attribute, gives normal
// blending, which is why Save writes nothing for that mode.
qrBlendingMode BlendingFromText(const std::string& text) {
    if (text == "multiply") return kBlendMultiply;
    if (text == "add") return kBlendAdditive;
    return kBlendNormal;
}

// Two floats on one row: the first labelled, the second not.
qrPropFloat* AddFloatPair(qrPropertySheet* sheet, const std::string& label, qrVector2& value, float minimum,
                          qrPropertyChangedCallback callback, void* user) {
    // Both rows edit the vector in place, so it must live as long as the sheet uses it. The
    // minimum and the callback apply to both components.
    qrPropFloat* first = sheet->AddFloat(label, &value.x, minimum, FLT_MAX, callback, user);
    first->SetSameRow(1);
    sheet->AddFloat("", &value.y, minimum, FLT_MAX, callback, user);
    return first;
}

// Width and height on one row, in the size colour; a change resizes the object.
void AddSizePair(qrPropertySheet* sheet, const std::string& label, qrVector2& size, void* object) {
    // The lower limit of 0 keeps negative sizes out of the sheet.
    qrPropFloat* width =
        sheet->AddFloat(label, &size.x, 0.0f, FLT_MAX, &qrObject::OnSizePropertyChanged, object);
    width->SetSameRow(1);
    width->SetLabelColor(kSizeLabelColor);
    sheet->AddFloat("", &size.y, 0.0f, FLT_MAX, &qrObject::OnSizePropertyChanged, object)
        ->SetLabelColor(kSizeLabelColor);
}

} // namespace

// ---------------------------------------------------------------- XML

bool qrObject::Load(qrXML* cursor) {
    // A null cursor leaves the object untouched. Otherwise absent attributes fall back to
    // defaults, so loading over a used object does not keep its old layout or colour.
    if (!cursor) return false;
    name_ = cursor->ReadString("name", "");
    sizeUnset_ = !cursor->HasAttribute("size");
    // Remembers which values came as percentages, since SaveLayoutValue needs this to decide
    // whether to write a percentage or a plain vector.
    relativePosition_ = cursor->IsPercent("position");
    relativeSize_ = cursor->IsPercent("size");
    relativePivot_ = cursor->IsPercent("pivot");
    SetScale(cursor->HasAttribute("scale") ? cursor->ReadFloat("scale", 0.0f) : 1.0f);

    // Cleared first so that a shape from an earlier load cannot stop the unit quad fallback below.
    hasShape_ = false;
    shapeName_.clear();
    if (SupportsShape() && cursor->HasAttribute("shape")) {
        shapeName_ = cursor->ReadString("shape", "");
        // The cast gives null both for a missing asset and for one that is not a qrShape; either
        // way SetShape is not called.
        auto* shape = dynamic_cast<qrShape*>(qrAssetManager::Instance()->GetAsset("Shape", shapeName_));
        if (shape) SetShape(shape);
    }
    if (!hasShape_) geometry_.MakeUnitQuad();

    rotation_ = cursor->ReadAngle("rotation", 0.0f);
    pivotDimension_ = cursor->ReadDimension("pivot", qrVector4{});
    sizeDimension_ = cursor->ReadDimension("size", qrVector4{});
    positionDimension_ = cursor->ReadDimension("position", qrVector4{});
    const std::string sizeText = cursor->ReadString("size", "");
    // A single plain number means a square: "64" becomes 64 by 64, while "64,32" and "50%" are
    // left as read. This must happen before Resolve turns the dimension into a size.
    if (sizeText.find_first_of(",%") == std::string::npos && sizeDimension_.x > 0.0f) {
        sizeDimension_.y = sizeDimension_.x;
        sizeDimension_.SetPercentFlag(1, false);
    }
    pivotDimension_.Resolve(pivot_, qrVector2{1.0f, 1.0f});
    const qrVector2 reference = ReferenceSize();
    qrVector2 size;
    sizeDimension_.Resolve(size, reference);
    // The size goes through the setter rather than into size_ directly, and it is set before the
    // children load because they lay themselves out against this object.
    SetSizeXY(size.x, size.y);
    positionDimension_.Resolve(position_, reference);

    qrColor color(1.0f, 1.0f, 1.0f, 1.0f);
    // "color" wins over "rgb" when both are present, and a separate "opacity" then replaces the
    // alpha of either. With none of them the object is opaque white, the value Save omits.
    if (cursor->HasAttribute("color"))
        color = cursor->ReadColor("color", color);
    else if (cursor->HasAttribute("rgb"))
        color = cursor->ReadColor("rgb", color);
    if (cursor->HasAttribute("opacity")) color.a = cursor->ReadFloat("opacity", 1.0f);
    color_ = color;

    visible_ = cursor->ReadBool("visible", true);
    SetBlending(BlendingFromText(cursor->ReadString("blending", "")));
    pixelated_ = cursor->ReadBool("pixelated", false);
    behindParent_ = cursor->ReadBool("behind-parent", false);

    // Old modifiers go first, so a second Load replaces the list instead of adding to it.
    ClearModifiers(true);
    LoadModifiers(cursor);
    LoadChildren(cursor, true);
    LoadExposed(cursor);
    LoadBindings(cursor);
    return true;
}

// Accepts two layouts: repeated "Behaviour" elements with the key in their "type" attribute, and
// one "Traits" element whose child elements are named by key. If both are present, the "Behaviour"
// modifiers are added first. SaveModifiers writes the "Traits" layout.
void qrObject::LoadModifiers(qrXML* cursor) {
    // The modifier of that key (unknown keys skipped), loaded from the element under the cursor.
    const auto add = [this, cursor](const std::string& key) {
        qrObjectModifier* modifier = qrObjectModifierFactory::Instance()->Create(key);
        if (!modifier) return;
        modifier->Load(cursor);
        AddModifier(modifier, true, true);
    };
    if (cursor->EnterChild("Behaviour")) {
        do {
            add(cursor->ReadString("type", ""));
        } while (cursor->NextSibling("Behaviour"));
        // Leaves only what was entered: a failed EnterChild skips this call, which keeps the
        // cursor on the object's element.
        cursor->LeaveChild();
    }
    if (cursor->EnterChild("Traits")) {
        // An empty "Traits" element has no child to enter, so just the outer LeaveChild runs.
        if (cursor->EnterFirstChild()) {
            do {
                add(cursor->GetName());
            } while (cursor->NextElement());
            cursor->LeaveChild();
        }
        cursor->LeaveChild();
    }
}

// The old children are removed before the cursor is checked, so a null cursor with clearFirst set
// still empties the object. An element without children counts as success.
bool qrObject::LoadChildren(qrXML* cursor, bool clearFirst) {
    if (clearFirst) RemoveAllChildren(true);
    if (!cursor) return false;
    if (!cursor->EnterFirstChild()) return true;
    do {
        qrObject* child = qrObjectTypeRegistry::Create(cursor->GetName());
        // In a do-while loop, continue jumps to the condition, so NextElement still advances past
        // an element for which the registry creates no object.
        if (!child) continue;
        // The parent is set by hand because AddChild comes only after the child has loaded its
        // whole subtree. Until then the child would not know what it belongs to.
        child->parent_ = this;
        child->ResolveRelativeLayout(this);
        child->Load(cursor);
        AddChild(child, false);
    } while (cursor->NextElement());
    cursor->LeaveChild();
    return true;
}

void qrObject::SaveLayoutValue(qrXML* cursor, const char* name, bool relative, const qrDimension& dimension,
                               const qrVector2& value, const qrVector2& reference, bool roundsUp) const {
    // A zero vector is left out, as Load reads a missing attribute as zero.
    if (!relative) {
        if (value.x != 0.0f || value.y != 0.0f) cursor->WriteVector2(name, value);
        return;
    }
    // A percentage that no longer gives the current value (a modifier, an action or a script
    // moved the object) is written as the value itself, so the object loads where it is.
    qrVector2 resolved;
    dimension.Resolve(resolved, reference);
    // Sizes are stored rounded up, so the percentage must be rounded the same way before
    // comparing. A third of 50 gives 16.67, stored as 17; without this step the percentage would
    // seem outdated and be lost.
    if (roundsUp) resolved = {std::ceil(resolved.x), std::ceil(resolved.y)};
    qrDimension written = dimension;
    // Each axis is judged alone. If 50% of 200 gives 100 but x is now 130, x is written as 130
    // while an unchanged y keeps its percentage.
    if (written.IsPercent(0) && resolved.x != value.x) {
        written.SetPercentFlag(0, false);
        written.x = value.x;
    }
    if (written.IsPercent(1) && resolved.y != value.y) {
        written.SetPercentFlag(1, false);
        written.y = value.y;
    }
    cursor->WriteDimensionPair(name, written);
}

// Writes into the element under the cursor, which the caller has already created, as SaveChildren
// does. The flags are passed down so that modifiers can add their running state in saved games.
bool qrObject::Save(qrXML* cursor, int flags) {
    if (!cursor) return false;
    if (!name_.empty()) cursor->WriteString("name", name_);
    // A shake displaces the pivot only while it runs; the object rests at the remembered one.
    qrVector2 pivot = pivot_;
    // Works on a copy, so saving does not disturb a running effect. The first modifier that
    // returns true ends the search.
    for (const std::unique_ptr<qrObjectModifier>& modifier : modifiers_)
        if (modifier->GetRestingPivot(pivot)) break;
    const qrVector2 reference = ReferenceSize();
    SaveLayoutValue(cursor, "position", relativePosition_, positionDimension_, position_, reference, false);
    SaveLayoutValue(cursor, "pivot", relativePivot_, pivotDimension_, pivot, size_, false);
    SaveLayoutValue(cursor, "size", relativeSize_, sizeDimension_, size_, reference, true);
    if (scale_ != 1.0f) cursor->WriteFloat("scale", scale_);
    if (rotation_ != 0.0f) cursor->WriteFloat("rotation", rotation_);
    if (!visible_) cursor->WriteBool("visible", false);
    // Opacity is part of color_, so a half-transparent white object also gets a "color" attribute.
    if (!(color_ == qrColor(1.0f, 1.0f, 1.0f, 1.0f))) cursor->WriteColor("color", color_);
    if (blending_ == kBlendMultiply) cursor->WriteString("blending", "multiply");
    if (blending_ == kBlendAdditive) cursor->WriteString("blending", "add");
    cursor->WriteBoolIfTrue("pixelated", pixelated_);
    cursor->WriteBoolIfTrue("behind-parent", behindParent_);
    if (SupportsShape() && hasShape_) cursor->WriteString("shape", shapeName_);
    SaveModifiers(cursor, flags);
    SaveChildren(cursor, flags);
    SaveExposed(cursor);
    SaveBindings(cursor);
    return true;
}

// No empty "Traits" element is written. Each element is named by the modifier's type key, the same
// string LoadModifiers hands to the factory.
void qrObject::SaveModifiers(qrXML* cursor, int flags) {
    if (modifiers_.empty()) return;
    cursor->AddChild("Traits");
    for (const std::unique_ptr<qrObjectModifier>& modifier : modifiers_) {
        cursor->AddChild(modifier->GetTypeKey());
        modifier->Save(cursor, flags);
        cursor->LeaveChild();
    }
    cursor->LeaveChild();
}

// Returns true if at least one child was saved, so an object without children gives false. Save
// does not use this result.
bool qrObject::SaveChildren(qrXML* cursor, int flags) {
    if (!cursor) return false;
    bool saved = false;
    for (qrObject* child : GetChildren()) {
        cursor->AddChild(child->GetTypeName());
        // The call stands left of the || on purpose: the other way round, the first success would
        // stop later children from being written.
        saved = child->Save(cursor, flags) || saved;
        cursor->LeaveChild();
    }
    return saved;
}

// ---------------------------------------------------------------- sockets and reports

qrAttributeSocket* qrObject::FindSocket(const std::string& name) {
    if (qrAttributeSocket* own = qrAttributeSocketOwner::FindSocket(name)) return own;
    for (qrObject* child : GetChildren())
        if (qrAttributeSocket* found = child->FindSocket(name)) return found;
    return nullptr;
}

// Maps an attribute name to the float behind it and returns null for an unknown name. The socket
// gets a pointer into this object, so it must not be used after the object is gone.
qrAttributeSocket* qrObject::CreateSocket(const std::string& socketName, const std::string& attribute) {
    float* field = nullptr;
    bool notify = false;
    if (attribute == "position.left") {
        field = &position_.x;
    } else if (attribute == "position.top") {
        field = &position_.y;
    } else if (attribute == "size.width") {
        field = &size_.x;
        // Size and colour sockets ask for notification, since other state depends on those fields;
        // position, scale and rotation do not.
        notify = true;
    } else if (attribute == "size.height") {
        field = &size_.y;
        notify = true;
    } else if (attribute == "scale") {
        field = &scale_;
    } else if (attribute == "rotation") {
        field = &rotation_;
    } else if (attribute == "color.red") {
        field = &color_.r;
        notify = true;
    } else if (attribute == "color.green") {
        field = &color_.g;
        notify = true;
    } else if (attribute == "color.blue") {
        field = &color_.b;
        notify = true;
    } else if (attribute == "color.opacity") {
        field = &color_.a;
        notify = true;
    }
    if (!field) return nullptr;
    return new qrAttributeSocket(this, socketName, field, qrAttributeSocket::kFloat, notify);
}

void qrObject::OnSocketChanged(qrAttributeSocket* socket, float value) {
    (void)socket;
    (void)value;
    // The same steps run whichever socket changed, because both arguments are ignored. The current
    // size_ is passed on, then the children are laid out against it.
    dirty_ = true;
    OnResized(size_);
    UpdateChildLayouts();
}

// Appends binding keys, the object's own before its descendants'. The list is neither cleared nor
// stripped of duplicates, so the caller starts with an empty one if it wants just this tree.
void qrObject::CollectAttributeNames(std::vector<std::string>& names) const {
    for (const auto& binding : GetBindings())
        names.push_back(binding.first);
    for (const qrObject* child : GetChildren())
        child->CollectAttributeNames(names);
}

void qrObject::Inspect(qrXML* cursor) {
    // If the element cannot be added, the whole subtree is skipped and LeaveChild is not called,
    // which keeps the cursor balanced.
    if (!cursor || !cursor->AddChild(GetTypeName())) return;
    cursor->WriteString("Name", name_);
    for (qrObject* child : GetChildren())
        child->Inspect(cursor);
    cursor->LeaveChild();
}

// ---------------------------------------------------------------- property sheets

void qrObject::OnSizePropertyChanged(qrProperty* property, void* user) {
    auto* object = static_cast<qrObject*>(user);
    if (!object || SuppressedBy(property)) return;
    // The sheet has already written the new number into size_, so the setter is called with the
    // object's own values to run the work of a resize.
    object->SetSizeXY(object->size_.x, object->size_.y);
}

void qrObject::OnColorPropertyChanged(qrProperty* property, void* user) {
    auto* object = static_cast<qrObject*>(user);
    if (!object || SuppressedBy(property)) return;
    object->Invalidate();
}

void qrObject::OnBlendingPropertyChanged(qrProperty* property, void* user) {
    auto* object = static_cast<qrObject*>(user);
    if (!object || SuppressedBy(property)) return;
    // The sheet edits blending_ in place; passing it through SetBlending applies the mode as Load
    // does.
    object->SetBlending(static_cast<qrBlendingMode>(object->blending_));
}

// Name and colour rows are not included here; they have their own builders, BuildNameProperty and
// BuildColorProperties.
void qrObject::BuildPropertySheet(qrPropertySheet* sheet) {
    if (!sheet) return;
    BuildTransformProperties(sheet);
    BuildAppearanceProperties(sheet);
}

void qrObject::BuildNameProperty(qrPropertySheet* sheet) {
    if (!sheet) return;
    sheet->AddString("Name", &name_)->SetLabelColor(kNameLabelColor);
}

void qrObject::BuildTransformProperties(qrPropertySheet* sheet) {
    if (!sheet) return;
    // The callbacks cast the void pointer back to qrObject*, so it has to be stored as exactly
    // that type.
    void* const self = static_cast<qrObject*>(this);
    sheet->AddTitle("Transform");
    // Position and pivot have no callback: an edit lands directly in the field and nothing else
    // runs here.
    AddFloatPair(sheet, "Position", position_, -FLT_MAX, nullptr, nullptr);
    AddFloatPair(sheet, "Pivot point", pivot_, -FLT_MAX, nullptr, nullptr);
    AddSizePair(sheet, "Size", size_, self);
    sheet->AddAngle("Rotation", &rotation_)->SetLabelColor(kRotationLabelColor);
    // The lower limit keeps the scale above zero when it is edited here.
    sheet->AddFloat("Scale", &scale_, 0.001f, FLT_MAX)->SetLabelColor(kScaleLabelColor);
}

void qrObject::BuildAppearanceProperties(qrPropertySheet* sheet) {
    if (!sheet) return;
    sheet->AddTitle("Appearance");
    sheet->AddBool("Visible", &visible_);

    // Checked before the title is added, to learn whether an earlier call already filled a
    // "Custom" section.
    bool customExisted = false;
    for (const qrPropertySection& section : sheet->GetSections())
        if (section.title == "Custom" && !section.properties.empty()) customExisted = true;
    qrProperty* customTitle = sheet->AddTitle("Custom");
    bool added = false;
    for (qrObject* child : GetChildren())
        added = child->BuildExposedProperties(sheet) || added;
    // The title is taken away again when no child exposed anything and no filled section existed,
    // so the sheet shows no empty heading.
    if (!added && !customExisted) sheet->RemoveProperty(customTitle, true);

    for (const std::unique_ptr<qrObjectModifier>& modifier : modifiers_) {
        sheet->AddTitle("[Trait] " + modifier->GetDisplayName());
        modifier->BuildPropertySheet(sheet);
    }
}

void qrObject::BuildColorProperties(qrPropertySheet* sheet) {
    if (!sheet) return;
    void* const self = static_cast<qrObject*>(this);
    sheet->AddTitle("Appearance");
    sheet->AddColor("Color", &color_, &OnColorPropertyChanged, self);
    // The slider edits the alpha of the same colour as the row above, so both share one callback.
    sheet->AddSlider("Opacity", &color_.a, 0.0f, 1.0f, &OnColorPropertyChanged, self);
    qrPropEnum* blending = sheet->AddEnum("Blending", &blending_, &OnBlendingPropertyChanged, self);
    // The chosen entry ends up cast to qrBlendingMode, so the order of the choices matters.
    // BuildExposedProperties lists them in the same order; keep the two in step.
    blending->AddChoice("Normal");
    blending->AddChoice("Multiply");
    blending->AddChoice("Addition ");
}

// Adds rows for the exposed attributes of this object, then of its descendants and modifiers. The
// result tells BuildAppearanceProperties whether its "Custom" title has anything below it.
bool qrObject::BuildExposedProperties(qrPropertySheet* sheet) {
    if (!sheet) return false;
    bool added = false;
    if (!exposed_.empty()) {
        // A non-empty exposed_ counts as added, even if none of the names tested below is in it.
        added = true;
        void* const self = static_cast<qrObject*>(this);
        if (IsExposed("position"))
            AddFloatPair(sheet, GetExposedLabel("position"), position_, -FLT_MAX, nullptr, nullptr);
        if (IsExposed("pivot"))
            AddFloatPair(sheet, GetExposedLabel("pivot"), pivot_, -FLT_MAX, nullptr, nullptr);
        if (IsExposed("size")) AddSizePair(sheet, GetExposedLabel("size"), size_, self);
        if (IsExposed("rotation"))
            sheet->AddAngle(GetExposedLabel("rotation"), &rotation_)->SetLabelColor(kRotationLabelColor);
        if (IsExposed("scale"))
            sheet->AddFloat(GetExposedLabel("scale"), &scale_, 0.001f, FLT_MAX)
                ->SetLabelColor(kScaleLabelColor);
        if (IsExposed("color"))
            sheet->AddColor(GetExposedLabel("color"), &color_, &OnColorPropertyChanged, self);
        if (IsExposed("opacity"))
            sheet->AddSlider(GetExposedLabel("opacity"), &color_.a, 0.0f, 1.0f, &OnColorPropertyChanged,
                             self);
        if (IsExposed("blending")) {
            qrPropEnum* blending =
                sheet->AddEnum(GetExposedLabel("blending"), &blending_, &OnBlendingPropertyChanged, self);
            blending->AddChoice("Normal");
            blending->AddChoice("Multiply");
            blending->AddChoice("Additive");
        }
        if (IsExposed("visible")) sheet->AddBool(GetExposedLabel("visible"), &visible_);
    }
    for (qrObject* child : GetChildren())
        added = child->BuildExposedProperties(sheet) || added;
    for (const std::unique_ptr<qrObjectModifier>& modifier : modifiers_)
        added = modifier->BuildExposedProperties(sheet) || added;
    return added;
}
