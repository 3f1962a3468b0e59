// Sliders: the parts, their XML, the thumb's place and the drag.
#include "widgets/vylSliderBase.h"

#include <algorithm>
#include <cmath>

#include "core/StringUtils.h"
#include "core/qrXML.h"
#include "input/qrInputManager.h"
#include "scene/qrObjectTypeRegistry.h"
#include "widgets/FitUnsizedChildren.h"

namespace {

// A slider whose definition gives no size.
constexpr float kDefaultLength = 400.0f;
// The two swap with the direction: 400 by 32 when horizontal, 32 by 400 when vertical.
constexpr float kDefaultThickness = 32.0f;

} // namespace

vylSliderBase::vylSliderBase() {
    qrInputManager::Instance()->AddMouseListener(this);
}

vylSliderBase::~vylSliderBase() {
    // At shutdown the manager may be gone before the slider, so it is asked for only while it
    // exists.
    if (qrInputManager::Exists()) qrInputManager::Instance()->RemoveMouseListener(this);
}

// ---------------------------------------------------------------- parts

void vylSliderBase::Update(float dt) {
    qrObject::Update(dt);
    if (bar_) bar_->Update(dt);
    if (thumb_) thumb_->Update(dt);
}

void vylSliderBase::DrawSelf() {
    // The bar goes first so that the thumb is painted over it.
    if (bar_ && bar_->IsVisible()) bar_->Render();
    if (thumb_ && thumb_->IsVisible()) thumb_->Render();
}

void vylSliderBase::RecreateDeviceResources() {
    if (bar_) bar_->OnDeviceReset();
    if (thumb_) thumb_->OnDeviceReset();
}

void vylSliderBase::CollectAssets(qrAssetDependencies& assets) {
    if (bar_) bar_->CollectAssets(assets);
    if (thumb_) thumb_->CollectAssets(assets);
}

void vylSliderBase::CollectAttributeNames(std::vector<std::string>& names) const {
    qrObject::CollectAttributeNames(names);
    if (bar_) bar_->CollectAttributeNames(names);
    if (thumb_) thumb_->CollectAttributeNames(names);
}

qrAttributeSocket* vylSliderBase::FindSocket(const std::string& name) {
    // The first match wins, so a name found on the slider hides the same name on the bar or thumb.
    if (qrAttributeSocket* socket = qrObject::FindSocket(name)) return socket;
    if (bar_)
        if (qrAttributeSocket* socket = bar_->FindSocket(name)) return socket;
    return thumb_ ? thumb_->FindSocket(name) : nullptr;
}

void vylSliderBase::OnResized(const qrVector2& size) {
    qrObject::OnResized(size);
    // Both parts are attached anew before LayoutThumb, which reads the thumb's size.
    if (bar_) bar_->SetParent(this);
    if (thumb_) thumb_->SetParent(this);
    LayoutThumb();
}

qrDimension vylSliderBase::AutomaticThumbSize(const char* along) const {
    // "20%" becomes "20%,100%" for a horizontal slider and "100%,20%" for a vertical one, so the
    // thumb fills the bar's thickness.
    const std::string across = "100%";
    return qrDimension(IsVertical() ? across + "," + along : std::string(along) + "," + across);
}

// ---------------------------------------------------------------- value

void vylSliderBase::SetRange(std::pair<float, float> bounds) {
    // Sorted first because std::clamp requires its lower bound not to exceed the upper: 10 and 2
    // give the range 2 to 10.
    min_ = std::min(bounds.first, bounds.second);
    max_ = std::max(bounds.first, bounds.second);
    value_ = std::clamp(value_, min_, max_);
    LayoutThumb();
}

void vylSliderBase::SetValue(float value) {
    value_ = std::clamp(value, min_, max_);
    LayoutThumb();
    // Stays the last step: the receiver may run a script that deletes this slider, so no member
    // may be touched after it.
    OnValueChanged(value_);
}

void vylSliderBase::LayoutThumb() {
    if (!thumb_) return;
    // The automatic size first, so the thumb is placed with the size it is drawn with.
    if (automaticThumb_) thumb_->SetRelativeSize(AutomaticThumbSize("20%"));
    const bool vertical = IsVertical();
    const float length = vertical ? GetHeight() : GetWidth();
    const float thumb = vertical ? thumb_->GetHeight() : thumb_->GetWidth();
    // Used when the bounds are equal, where the formula below would divide by zero; the thumb then
    // rests at the start.
    float along = std::trunc(thumb * 0.5f);
    // The centre moves over the length less one thumb. With length 400, thumb 80 and value 0.25 in
    // 0 to 1, it is 0.25 * 320 + 40 = 120; at value 1 it is 360, so the thumb ends exactly at 400.
    if (max_ != min_) along = std::trunc((value_ - min_) * (length - thumb) / (max_ - min_) + thumb * 0.5f);
    const float across = (vertical ? GetWidth() : GetHeight()) * 0.5f;
    if (vertical)
        thumb_->SetPositionXY(across, along);
    else
        thumb_->SetPositionXY(along, across);
}

void vylSliderBase::DragTo(int x, int y) {
    if (!thumb_) return;
    const bool vertical = IsVertical();
    const float length = vertical ? GetHeight() : GetWidth();
    const float thumb = vertical ? thumb_->GetHeight() : thumb_->GetWidth();
    const float travel = length - thumb;
    // Nothing to map the point onto: like a slider whose bounds are equal.
    if (max_ == min_ || !(travel > 0.0f)) {
        SetValue(min_);
        return;
    }
    const qrVector2 local = SceneToLocal(static_cast<float>(x), static_cast<float>(y));
    // Reverses LayoutThumb: with the same sizes, a point at 120 gives offset 80, and 80 / 320 is
    // 0.25 of the range. Points past either end are clamped.
    const float offset = (vertical ? local.y : local.x) - thumb * 0.5f;
    const float value = std::clamp(min_ + (offset / travel) * (max_ - min_), min_, max_);
    // SetValue reports even an unchanged value, so without this test, pulling on past the end of
    // the bar would repeat the output at each move.
    if (value == value_) return;
    SetValue(value);
}

// ---------------------------------------------------------------- mouse

void vylSliderBase::OnMouseDown(qrMouseEvent& event) {
    // The press has to hit the thumb; one on the bare bar starts nothing.
    if (!IsInteractive() || !thumb_ || !thumb_->HitTest(event.x, event.y)) return;
    dragging_ = true;
    event.handled = true;
    DragTo(event.x, event.y);
}

void vylSliderBase::OnMouseMove(qrMouseEvent& event) {
    // Once begun, a drag follows the pointer even off the thumb, until the button is released.
    if (dragging_) DragTo(event.x, event.y);
}

void vylSliderBase::OnMouseUp(qrMouseEvent& event) {
    if (!dragging_) return;
    event.handled = true;
    // Cleared before DragTo, which may end in a script that deletes the slider; nothing may follow
    // that call.
    dragging_ = false;
    DragTo(event.x, event.y);
}

// ---------------------------------------------------------------- XML

std::unique_ptr<qrObject> vylSliderBase::LoadPart(qrXML* cursor) {
    // Reads from the element the cursor stands on, so callers enter the part's element first and
    // leave it afterwards, even when the result is null.
    std::unique_ptr<qrObject> part(qrObjectTypeRegistry::Create("Group"));
    if (!part) return nullptr;
    part->SetParent(this);
    part->LoadChildren(cursor, true);
    return part;
}

bool vylSliderBase::Load(qrXML* cursor) {
    if (!cursor) return false;
    bar_.reset();
    thumb_.reset();
    dragging_ = false;
    qrObject::Load(cursor);
    // Letter case is ignored, and a missing or different word means horizontal. It is read before
    // the parts because AutomaticThumbSize depends on it.
    vertical_ = ToLowerCopy(cursor->ReadString("direction", "")) == "vertical" ? kVertical : kHorizontal;
    if (cursor->EnterChild("Bar")) {
        bar_ = LoadPart(cursor);
        cursor->LeaveChild();
        if (bar_) {
            bar_->SetRelativeSize(qrDimension("100%"));
            FitUnsizedChildren(bar_.get());
        }
    }
    if (cursor->EnterChild("Thumb")) {
        thumb_ = LoadPart(cursor);
        automaticThumb_ = !cursor->HasAttribute("size");
        if (!automaticThumb_) thumbSize_ = cursor->ReadDimension("size", qrVector4{});
        cursor->LeaveChild();
        if (thumb_) {
            // The automatic "10%" is a first size; SetRange at the end of the load runs
            // LayoutThumb, which sets "20%".
            thumb_->SetRelativeSize(automaticThumb_ ? AutomaticThumbSize("10%") : thumbSize_);
            // The pivot is the middle because LayoutThumb positions the thumb by its centre.
            thumb_->SetRelativePivot(qrDimension("50%"));
            FitUnsizedChildren(thumb_.get());
        }
    }
    const float from = cursor->ReadFloat("from", 0.0f);
    const float to = cursor->ReadFloat("to", 1.0f);
    if (IsSizeUnset()) {
        if (IsVertical())
            SetSizeXY(kDefaultThickness, kDefaultLength);
        else
            SetSizeXY(kDefaultLength, kDefaultThickness);
    }
    // Stored raw, then clamped by SetRange once the bounds are known: 7 in a range of 0 to 5
    // becomes 5. Going through SetValue would clamp against the old bounds and notify the output
    // during a load.
    value_ = cursor->ReadFloat("value", 0.0f);
    SetRange({from, to});
    return true;
}

bool vylSliderBase::Save(qrXML* cursor, int flags) {
    if (!cursor) return false;
    qrObject::Save(cursor, flags);
    cursor->AddChild("Bar");
    if (bar_) bar_->SaveChildren(cursor, flags);
    cursor->LeaveChild();
    cursor->AddChild("Thumb");
    // Load takes a missing "size" as automatic, so it is written only for a thumb with a size of
    // its own.
    if (!automaticThumb_) cursor->WriteDimension("size", thumbSize_);
    if (thumb_) thumb_->SaveChildren(cursor, flags);
    cursor->LeaveChild();
    cursor->WriteFloat("from", min_);
    cursor->WriteFloat("to", max_);
    cursor->WriteFloat("value", value_);
    if (IsVertical()) cursor->WriteString("direction", "vertical");
    return true;
}
