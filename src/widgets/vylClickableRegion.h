// The hotspot ("Hotspot"): an invisible rectangle of the stage with three action events, run
// when the pointer enters it, leaves it and is released over it, while a story plays. Hotspots
// ignore screens: one on the page acts also while a screen is open. Loaded outside play
// (editing) it is drawn as a translucent blue rectangle with its name; loaded during play it
// is not drawn at all.
//
// Saved with only its transform, visibility, tint and events: no traits, children, exposed
// attributes or bindings. Leans on the action event, the input manager (it listens to the
// mouse from construction to destruction) and the story player's running state.
#pragma once

#include <string>

#include "input/qrMouseListener.h"
#include "scene/qrObject.h"
#include "story/vylActionEvent.h"

class qrProperty;
class qrSystemText;

class vylClickableRegion : public qrObject, public qrMouseListener {
public:
    vylClickableRegion();
    ~vylClickableRegion() override;

    // The pointer came in, went out, was released over the hotspot: the event runs while a
    // story plays (true), else nothing (false).
    virtual bool OnEnter();
    virtual bool OnLeave();
    virtual bool OnClick();

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    bool IsA(std::string_view type) const override { return type == "Hotspot" || qrObject::IsA(type); }
    const char* GetTypeName() const override { return "Hotspot"; }
    // Only when drawn.
    void Render() override;
    void DrawSelf() override;
    // The caption shows the name.
    void SetName(const std::string& name) override;
    // The object (its caption kept aside meanwhile), then the events of "OnClick", "OnEnter"
    // and "OnLeave"; drawn only when no story plays; opacity 0.25 whatever the element said.
    bool Load(qrXML* cursor) override;
    // "name", "position", "pivot", "size", "scale", "rotation", "visible", "color", then the
    // "OnClick", "OnEnter" and "OnLeave" elements.
    bool Save(qrXML* cursor, int flags) override;
    // The quad in the tint colour.
    void UpdateGeometry() override;

    // Entering and leaving by the pointer's moves; never handled.
    void OnMouseMove(qrMouseEvent& event) override;
    // Released over the hotspot: handled when the click event ran.
    void OnMouseUp(qrMouseEvent& event) override;

    bool IsHovering() const { return hovering_; }
    bool IsDrawn() const { return drawn_; }
    qrSystemText* GetCaption() const { return caption_; }
    vylActionEvent& GetEnterEvent() { return enter_; }
    vylActionEvent& GetLeaveEvent() { return leave_; }
    vylActionEvent& GetClickEvent() { return click_; }

private:
    static void OnNamePropertyChanged(qrProperty* property, void* user);

    vylActionEvent enter_;
    vylActionEvent leave_;
    vylActionEvent click_;
    qrSystemText* caption_ = nullptr; // a child
    bool drawn_ = false;
    bool hovering_ = false;
};
