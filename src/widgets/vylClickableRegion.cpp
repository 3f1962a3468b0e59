// Hotspots: the pointer's way in and out, their XML and their look in the editor.
#include "widgets/vylClickableRegion.h"

#include <memory>

#include "core/qrDimension.h"
#include "core/qrXML.h"
#include "input/qrInputManager.h"
#include "scene/properties/qrPropString.h"
#include "scene/properties/qrPropertySheet.h"
#include "story/vylStoryPlayerLink.h"
#include "text/qrSystemText.h"

namespace {

const qrColor kTint{0.0f, 0.31f, 1.0f, 0.25f};
constexpr int kNameLabelColor = 0xDDFFDD;
constexpr float kOpacity = 0.25f;
constexpr float kCaptionOpacity = 0.7f;
// Points, whatever the hotspot's scale.
constexpr int kCaptionSize = 11;
// Where the events are kept in the hotspot's element.
constexpr const char* kClickElement = "OnClick";
constexpr const char* kEnterElement = "OnEnter";
constexpr const char* kLeaveElement = "OnLeave";

// Without the element the event keeps what it held before. LeaveChild pairs only with an
// EnterChild that succeeded.
void LoadEvent(qrXML* cursor, const char* element, vylActionEvent& event) {
    if (!cursor->EnterChild(element)) return;
    event.Load(cursor);
    cursor->LeaveChild();
}

// The new child is where the event writes its data, so the cursor must leave it before the next
// event is saved; otherwise "OnEnter" would end up inside "OnClick".
void SaveEvent(qrXML* cursor, const char* element, const vylActionEvent& event) {
    cursor->AddChild(element);
    event.Save(cursor);
    cursor->LeaveChild();
}

} // namespace

vylClickableRegion::vylClickableRegion() {
    enter_.name = "When mouse enters";
    leave_.name = "When mouse leaves";
    click_.name = "When clicked";
    geometry_.MakeUnitQuad();
    SetColor(kTint);
    auto caption = std::make_unique<qrSystemText>(nullptr, "Caption");
    caption->SetFace("MS Sans Serif");
    caption->SetFixedSize(true, kCaptionSize);
    caption->RecreateFont();
    caption->SetOpacity(kCaptionOpacity);
    caption->SetRelativeSize(qrDimension("50%"));
    caption->SetRelativePivot(qrDimension("50%"));
    caption->SetRelativePosition(qrDimension("50%"));
    // Taken while the unique_ptr still holds the text. After release() the child list has charge
    // of it and caption_ is only a plain pointer to it.
    caption_ = caption.get();
    // The hotspot keeps it for its name whatever a script does with its children.
    caption_->SetPinned(true);
    AddChild(caption.release());
    caption_->SetText(GetName(), true);
    // Comes last, so that the events, the quad and the caption are all in place before a mouse
    // event can arrive.
    qrInputManager::Instance()->AddMouseListener(this);
}

vylClickableRegion::~vylClickableRegion() {
    // A hotspot that outlives the input manager has no list to leave, so Instance() is not called
    // then.
    if (qrInputManager::Exists()) qrInputManager::Instance()->RemoveMouseListener(this);
}

// ---------------------------------------------------------------- events

bool vylClickableRegion::OnEnter() {
    if (!vylStoryPlayerLink::IsStoryRunning()) return false;
    enter_.Execute();
    return true;
}

bool vylClickableRegion::OnLeave() {
    if (!vylStoryPlayerLink::IsStoryRunning()) return false;
    leave_.Execute();
    return true;
}

bool vylClickableRegion::OnClick() {
    if (!vylStoryPlayerLink::IsStoryRunning()) return false;
    // The event may take the hotspot away, so only a constant is returned after it and no member
    // is read.
    click_.Execute();
    return true;
}

// Compares this move's hit with the remembered one, so each crossing counts once: for moves
// outside, inside, inside, outside, OnEnter is called at the second and OnLeave at the fourth. The
// flag follows the pointer outside play too, so a story that starts with the pointer already
// inside runs no enter event until the pointer has left and come back.
void vylClickableRegion::OnMouseMove(qrMouseEvent& event) {
    const bool hit = HitTest(event.x, event.y);
    // The flag changes first: the event may take the hotspot away.
    if (hit && !hovering_) {
        hovering_ = true;
        OnEnter();
    } else if (!hit && hovering_) {
        hovering_ = false;
        OnLeave();
    }
}

void vylClickableRegion::OnMouseUp(qrMouseEvent& event) {
    // Goes by the last mouse move, not a new hit test, and does not ask where the press began:
    // pressing elsewhere and releasing here counts as a click. When the pointer is not inside,
    // event.handled keeps its value.
    if (hovering_) event.handled = OnClick();
}

// ---------------------------------------------------------------- look

void vylClickableRegion::SetName(const std::string& name) {
    qrObject::SetName(name);
    // caption_ is null until the constructor has made the text.
    if (caption_) caption_->SetText(name, true);
}

void vylClickableRegion::Render() {
    if (drawn_) qrObject::Render();
}

void vylClickableRegion::DrawSelf() {
    // Tested here as well as in Render, because DrawSelf is public and can be called by itself.
    if (!drawn_ || !device_) return;
    // The quad is a unit one, so its size comes from this transform; the pop keeps it from
    // reaching whatever is drawn next.
    PushSizeTransform();
    geometry_.Draw();
    PopSizeTransform();
}

void vylClickableRegion::UpdateGeometry() {
    geometry_.SetColor(color_);
    geometry_.MarkDirty();
}

// ---------------------------------------------------------------- XML

bool vylClickableRegion::Load(qrXML* cursor) {
    if (!cursor) return false;
    // The object's children are the element's; the caption is the hotspot's own.
    std::unique_ptr<qrObject> caption;
    // False keeps RemoveChild from deleting the caption, which the unique_ptr then holds during
    // the base load. If the removal fails the pointer stays empty, and the caption is not added a
    // second time.
    if (caption_ && RemoveChild(caption_, false)) caption.reset(caption_);
    qrObject::Load(cursor);
    if (caption) AddChild(caption.release());
    LoadEvent(cursor, kClickElement, click_);
    LoadEvent(cursor, kEnterElement, enter_);
    LoadEvent(cursor, kLeaveElement, leave_);
    if (caption_) caption_->SetText(GetName(), true);
    // Decided once per load: a story that starts or stops later does not change it until the next
    // Load.
    drawn_ = !vylStoryPlayerLink::IsStoryRunning();
    // Has to follow qrObject::Load, or an opacity from the element would win.
    SetOpacity(kOpacity);
    Invalidate();
    return true;
}

// Writes its fields itself and does not call qrObject::Save, so a new property is kept only if it
// is added here. Opacity is left out because Load sets it to kOpacity in every case.
bool vylClickableRegion::Save(qrXML* cursor, int flags) {
    (void)flags;
    if (!cursor) return false;
    cursor->WriteString("name", GetName());
    cursor->WriteVector2("position", GetPosition());
    cursor->WriteVector2("pivot", GetPivot());
    cursor->WriteVector2("size", GetSize());
    cursor->WriteFloat("scale", GetScale());
    cursor->WriteFloat("rotation", GetRotation());
    cursor->WriteBool("visible", IsVisible());
    cursor->WriteColor("color", GetColor());
    SaveEvent(cursor, kClickElement, click_);
    SaveEvent(cursor, kEnterElement, enter_);
    SaveEvent(cursor, kLeaveElement, leave_);
    return true;
}

// ---------------------------------------------------------------- property sheet

void vylClickableRegion::OnNamePropertyChanged(qrProperty* property, void* user) {
    (void)property;
    // The sheet edits name_ directly, so the same text is passed through SetName to bring the
    // caption up to date.
    if (auto* hotspot = static_cast<vylClickableRegion*>(user)) hotspot->SetName(hotspot->name_);
}

void vylClickableRegion::BuildPropertySheet(qrPropertySheet* sheet) {
    if (!sheet) return;
    sheet->AddString("Name", &name_, &OnNamePropertyChanged, this)->SetLabelColor(kNameLabelColor);
    BuildTransformProperties(sheet);
    sheet->AddTitle("Appearance");
    // The callback receives an untyped pointer. With two base classes, the qrObject part need not
    // share the hotspot's address, so the cast is made here; the name callback casts back to the
    // hotspot itself and gets plain this.
    sheet->AddColor("Color tint", &color_, &OnColorPropertyChanged, static_cast<qrObject*>(this));
    sheet->AddBool("Visible", &visible_);
    sheet->AddTitle("Events");
    click_.BuildPropertySheet(sheet);
    enter_.BuildPropertySheet(sheet);
    leave_.BuildPropertySheet(sheet);
}
