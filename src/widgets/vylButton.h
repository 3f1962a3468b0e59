// The story's button ("Button"): the engine's push button with a click sound, a hover sound and
// one action event, "When clicked", that says what a click does (go to a page, open a screen,
// save a game ...). It acts only while a story plays, and only when it lies on the topmost open
// screen or no screen is open.
//
// Leans on the action event, the asset manager and the audio manager (sounds play on the
// sound-effects channel) and the story player's running state.
#pragma once

#include <string>

#include "scene/objects/qrButton.h"
#include "story/vylActionEvent.h"

class vylButton : public qrButton {
public:
    vylButton();

    bool IsA(std::string_view type) const override { return type == "Button" || qrButton::IsA(type); }
    const char* GetTypeName() const override { return "Button"; }
    // "click-sound" and "hover-sound", the button, then the click event from the same element.
    bool Load(qrXML* cursor) override;
    // The sounds (also when empty), the button, then the click event.
    bool Save(qrXML* cursor, int flags) override;
    // The button's, then the two sounds.
    void CollectAssets(qrAssetDependencies& assets) override;
    void BuildPropertySheet(qrPropertySheet* sheet) override;

    // The click sound, the default look, then the click event; handled only when the event
    // does something. Nothing at all (not handled) outside play or when not interactive.
    bool OnClick() override;
    // The hover sound, while a story plays and the button is interactive.
    void OnHover() override;
    // On the topmost open screen, or no screen open and the button on no screen.
    bool IsInteractive() override;

    vylActionEvent& GetClickEvent() { return click_; }
    const std::string& GetClickSound() const { return clickSound_; }
    const std::string& GetHoverSound() const { return hoverSound_; }

private:
    vylActionEvent click_;
    std::string clickSound_;
    std::string hoverSound_;
};
