// Buttons: the visual-state machine driven by the mouse, the appearances and their XML.
#include "scene/objects/qrButton.h"

#include "core/qrXML.h"
#include "input/qrInputManager.h"
#include "scene/objects/qrActiveContainer.h"
#include "scene/objects/qrTextHolder.h"
#include "scene/properties/qrPropBool.h"
#include "scene/properties/qrPropString.h"
#include "scene/properties/qrPropertySheet.h"

namespace {

// Runs a push button's visual state from mouse events and shows one of four appearances for it.
// The mouse handlers request a state from SetVisualState, which lets the enabled and pressed flags
// override the request, makes one appearance visible and writes the caption into it. The button
// owns the appearances outside its child list, so updating, drawing, device resets and asset
// collection are passed on to them explicitly. A click needs an earlier Update, then a press and a
// release that both fall on the button. The names here are the XML elements, indexed by
// qrButtonState.
const char* const kStateNames[qrButton::kStateCount] = {"Default", "Hover", "Pressed", "Disabled"};

qrDimension FullSize() {
    qrDimension full(1.0f, 1.0f, 0.0f, 0.0f);
    full.SetPercentFlag(0, true);
    full.SetPercentFlag(1, true);
    return full;
}

} // namespace

qrButton::qrButton(qrObject* parent, std::string name) : qrObject(parent, std::move(name)) {
    SetEditingFlags(kEditEdgeHandles);
    for (qrActiveContainer*& appearance : appearances_)
        appearance = new qrActiveContainer();
    // Needs the appearances created above, since it changes the visibility of all four.
    SetVisualState(kButtonDefault);
    qrInputManager::Instance()->AddMouseListener(this);
}

qrButton::~qrButton() {
    for (qrActiveContainer*& appearance : appearances_) {
        delete appearance;
        appearance = nullptr;
    }
    // The manager may already be gone at shutdown, so it is asked for only while it exists.
    if (qrInputManager::Exists()) qrInputManager::Instance()->RemoveMouseListener(this);
}

// ---------------------------------------------------------------- state

void qrButton::SetVisualState(qrButtonState requested) {
    // Disabled wins over pressed, and pressed over the request: asking for hover while the mouse
    // button is held on an enabled button still gives pressed.
    qrButtonState state = requested;
    if (!enabled_)
        state = kButtonDisabled;
    else if (pressed_)
        state = kButtonPressed;
    // The state indexes defined_ and appearances_, so a request out of range falls back to
    // default.
    if (state < kButtonDefault || state > kButtonDisabled) state = kButtonDefault;
    // The state itself is kept even when it has no look of its own: a release must still see
    // that the button was pressed, or a button drawn without a pressed look never clicks.
    visualState_ = state;
    for (qrActiveContainer* appearance : appearances_)
        appearance->SetVisible(false);
    appearances_[GetShownState()]->SetVisible(true);
    // Each appearance holds its own text object, so the one just shown may still carry an older
    // caption.
    SetCaption(caption_);
}

// With only Default and Hover loaded, a pressed button has visual state 2 but shows appearance 0.
qrButtonState qrButton::GetShownState() const {
    return defined_[visualState_] ? static_cast<qrButtonState>(visualState_) : kButtonDefault;
}

bool qrButton::SetCaption(const std::string& text) {
    // Its looks are no children of its own: the text they hold runs with none of its holders.
    const RunningScope running(this);
    // Only direct children: a text nested deeper belongs to some other part of the look.
    for (qrObject* child : appearances_[GetShownState()]->GetChildren()) {
        auto* holder = child->IsA("TextBase") ? dynamic_cast<qrTextHolder*>(child) : nullptr;
        if (!holder) continue;
        if (!holder->SetText(text, true)) return false;
        break;
    }
    // Also reached when the shown look has no text object; the caption is then kept for a look
    // shown later.
    caption_ = text;
    return true;
}

void qrButton::SetEnabled(bool enabled) {
    enabled_ = enabled;
    // Requesting default is enough for both directions, as the flags decide the rest. A button
    // enabled under the pointer turns to hover at the next move.
    SetVisualState(kButtonDefault);
}

// ---------------------------------------------------------------- mouse

bool qrButton::Inside(const qrMouseEvent& event) {
    return IsInteractive() && HitTest(event.x, event.y);
}

void qrButton::OnMouseMove(qrMouseEvent& event) {
    if (!updatedOnce_) return;
    if (Inside(event)) {
        // OnHover once as the pointer comes onto an enabled button, not on every move over it.
        const bool entering = !pointerInside_;
        // Set for a disabled button too, so one enabled while the pointer rests on it gets no
        // OnHover until the pointer has left and come back.
        pointerInside_ = true;
        if (visualState_ != kButtonHover && !pressed_) {
            SetVisualState(kButtonHover);
            if (entering && enabled_) OnHover();
        }
    } else {
        pointerInside_ = false;
        // Only hover is dropped here: a button dragged off while pressed keeps its pressed look
        // until the release.
        if (visualState_ == kButtonHover && !pressed_) SetVisualState(kButtonDefault);
    }
}

void qrButton::OnMouseDown(qrMouseEvent& event) {
    if (!updatedOnce_ || !Inside(event)) return;
    // Must be set before SetVisualState, which derives the state from it. On a disabled button the
    // state stays disabled, so the release finds no pressed state and does not click.
    pressed_ = true;
    SetVisualState(kButtonPressed);
}

void qrButton::OnMouseUp(qrMouseEvent& event) {
    if (!updatedOnce_) return;
    // Cleared before SetVisualState, which would otherwise keep choosing pressed.
    pressed_ = false;
    // Read before the state changes below, as it is the only record that the press began on this
    // button.
    const std::int32_t previous = visualState_;
    const bool inside = Inside(event);
    SetVisualState(inside ? kButtonHover : kButtonDefault);
    if (!inside || previous != kButtonPressed) return;
    if (clickHandler_) {
        // Marked before the handler runs; after the call no member of the button is used.
        event.handled = true;
        clickHandler_(this, clickUser_);
        return;
    }
    event.handled = OnClick();
}

// ---------------------------------------------------------------- frame

void qrButton::Update(float dt) {
    qrObject::Update(dt);
    for (qrActiveContainer* appearance : appearances_)
        appearance->Update(dt);
    updatedOnce_ = true;
}

void qrButton::DrawSelf() {
    appearances_[GetShownState()]->Render();
}

void qrButton::OnResized(const qrVector2& size) {
    qrObject::OnResized(size);
    for (qrActiveContainer* appearance : appearances_)
        if (appearance) appearance->SetParent(this);
}

void qrButton::RecreateDeviceResources() {
    for (qrActiveContainer* appearance : appearances_)
        appearance->OnDeviceReset();
}

void qrButton::CollectAssets(qrAssetDependencies& assets) {
    for (qrActiveContainer* appearance : appearances_)
        appearance->CollectAssets(assets);
}

// ---------------------------------------------------------------- XML

bool qrButton::Load(qrXML* cursor) {
    if (!cursor) return false;
    qrObject::Load(cursor);
    // A second load must not keep states that only the earlier XML defined.
    for (bool& defined : defined_)
        defined = false;
    // Sizes below one pixel become 64, before the size is handed to the appearances further down.
    if (size_.x < 1.0f) size_.x = 64.0f;
    if (size_.y < 1.0f) size_.y = 64.0f;
    enabled_ = cursor->ReadBool("enabled", true);
    for (int state = 0; state < kStateCount; ++state) {
        if (!cursor->EnterChild(kStateNames[state])) continue;
        // Clears the earlier content, so loading twice does not pile up objects in the same look.
        appearances_[state]->RemoveAllChildren(true);
        appearances_[state]->Load(cursor);
        defined_[state] = true;
        cursor->LeaveChild();
    }
    for (qrActiveContainer* appearance : appearances_) {
        if (appearance->IsSizeUnset())
            appearance->SetRelativeSize(FullSize());
        else
            appearance->SetSizeXY(size_.x, size_.y);
        appearance->SetParent(this);
        // Objects of the appearance whose size was not given fill it.
        for (qrObject* object : appearance->GetChildren())
            if (object->IsSizeUnset()) object->SetRelativeSize(FullSize());
    }
    caption_ = cursor->ReadString("caption", "Button");
    // Keeps the current state but applies the flag and caption just read; both must be in place
    // before this call.
    SetVisualState(static_cast<qrButtonState>(visualState_));
    return true;
}

bool qrButton::Save(qrXML* cursor, int flags) {
    if (!cursor) return false;
    qrObject::Save(cursor, flags);
    cursor->WriteBool("enabled", enabled_);
    cursor->WriteString("caption", caption_);
    for (int state = 0; state < kStateCount; ++state) {
        cursor->AddChild(kStateNames[state]);
        appearances_[state]->SaveChildren(cursor, flags);
        cursor->LeaveChild();
    }
    return true;
}

// ---------------------------------------------------------------- property sheet

void qrButton::OnCaptionPropertyChanged(qrProperty* property, void* user) {
    (void)property;
    // The sheet has already written into caption_ through the pointer it was given, so the new
    // value is passed back in to reach the shown text.
    if (auto* button = static_cast<qrButton*>(user)) button->SetCaption(button->caption_);
}

void qrButton::OnEnabledPropertyChanged(qrProperty* property, void* user) {
    (void)property;
    if (auto* button = static_cast<qrButton*>(user)) button->SetVisualState(kButtonDefault);
}

void qrButton::BuildPropertySheet(qrPropertySheet* sheet) {
    if (!sheet) return;
    BuildNameProperty(sheet);
    BuildButtonProperties(sheet);
    BuildTransformProperties(sheet);
    BuildAppearanceProperties(sheet);
}

void qrButton::BuildButtonProperties(qrPropertySheet* sheet) {
    if (!sheet) return;
    // The callbacks cast the void pointer straight back to qrButton*, so exactly that type must go
    // in; a pointer to the mouse listener base could hold another address.
    void* const self = static_cast<qrButton*>(this);
    sheet->AddTitle("Button");
    sheet->AddString("Caption", &caption_, &OnCaptionPropertyChanged, self);
    sheet->AddBool("Enabled", &enabled_, &OnEnabledPropertyChanged, self);
}
