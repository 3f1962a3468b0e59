// The push button ("Button"): four appearances, one per visual state (default, hover, pressed,
// disabled), each a smart canvas; a caption written into the shown appearance's text object;
// an enabled flag; and a click reported to a click handler or to OnClick. It listens to the
// mouse itself, from construction to destruction, but ignores it until its first update (a
// button outside the running scene never clicks). The story's button derives from it.
#pragma once

#include <cstdint>
#include <string>

#include "input/qrMouseListener.h"
#include "scene/qrObject.h"

class qrActiveContainer;

enum qrButtonState : std::int32_t {
    kButtonDefault = 0,
    kButtonHover = 1,
    kButtonPressed = 2,
    kButtonDisabled = 3,
};

class qrButton : public qrObject, public qrMouseListener {
public:
    using ClickHandler = void (*)(qrButton* button, void* user);
    static constexpr int kStateCount = 4;

    explicit qrButton(qrObject* parent = nullptr, std::string name = {});
    ~qrButton() override;

    bool IsA(std::string_view type) const override { return type == "Button" || qrObject::IsA(type); }
    const char* GetTypeName() const override { return "Button"; }

    // The button was clicked and no handler is set; the result marks the event handled.
    virtual bool OnClick() { return false; }
    // The pointer came onto the button.
    virtual void OnHover() {}
    // Whether the button takes mouse input now.
    virtual bool IsInteractive() { return true; }

    void OnMouseDown(qrMouseEvent& event) override;
    void OnMouseUp(qrMouseEvent& event) override;
    void OnMouseMove(qrMouseEvent& event) override;

    // The own update, the four appearances', then the button takes the mouse.
    void Update(float dt) override;
    // The appearance of the current state (the others are not drawn).
    void DrawSelf() override;
    void OnResized(const qrVector2& size) override;
    void RecreateDeviceResources() override;
    bool Load(qrXML* cursor) override;
    bool Save(qrXML* cursor, int flags) override;
    void CollectAssets(qrAssetDependencies& assets) override;
    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // Section "Button": "Caption" and "Enabled", each applied as it changes.
    void BuildButtonProperties(qrPropertySheet* sheet);

    // Disabled when not enabled, pressed while pressed, else the request; a state without an
    // appearance of its own shows the default one. The caption is written again.
    void SetVisualState(qrButtonState requested);
    // The state the button is in, whether or not it has a look of its own.
    qrButtonState GetVisualState() const { return static_cast<qrButtonState>(visualState_); }
    // The state whose look is shown: the visual state's, else the default one.
    qrButtonState GetShownState() const;
    // Written into the first direct text child of the shown appearance. False, the caption as
    // it was, when that text refused it.
    bool SetCaption(const std::string& text);
    const std::string& GetCaption() const { return caption_; }
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return enabled_; }
    bool IsPressed() const { return pressed_; }
    // Null removes the handler.
    void SetClickHandler(ClickHandler handler, void* user) {
        clickHandler_ = handler;
        clickUser_ = user;
    }
    qrActiveContainer* GetAppearance(qrButtonState state) const { return appearances_[state]; }
    bool IsStateDefined(qrButtonState state) const { return defined_[state]; }

    static void OnCaptionPropertyChanged(qrProperty* property, void* user);
    static void OnEnabledPropertyChanged(qrProperty* property, void* user);

private:
    // Interactive and the point on the button.
    bool Inside(const qrMouseEvent& event);

    std::string caption_ = "Button";
    qrActiveContainer* appearances_[kStateCount] = {};
    bool defined_[kStateCount] = {};
    std::int32_t visualState_ = kButtonDefault;
    bool enabled_ = true;
    bool pressed_ = false;
    ClickHandler clickHandler_ = nullptr;
    void* clickUser_ = nullptr;
    bool updatedOnce_ = false;
    // The last move was over the button.
    bool pointerInside_ = false;
};
