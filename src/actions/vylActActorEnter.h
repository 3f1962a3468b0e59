// The action "actor-enter": a cast member walks on: its story object is made from the member's
// template, joins the current scene (a named layer, on top or behind, or the scene's default),
// stands at the left, centre or right of the canvas or where the page says, takes its state and
// mirror, and may fade in or slide in over "time" seconds (waiting for it with "wait"). An actor
// already on stage is left as it is. Leans on the cast, the scene and the scene modifiers.
#pragma once

#include <cstdint>
#include <string>

#include "actions/vylActActorBase.h"
#include "actions/vylActTransform.h"
#include "core/qrMath.h"
#include "story/vylActionTexts.h"

class qrObject;
class vylObject;

class vylActActorEnter : public vylActActorBase, public vylActionTexts<vylActActorEnter, vylActTransform> {
public:
    static constexpr const char* kKey = "actor-enter";
    static constexpr const char* kDisplayName = "Enter actor";
    static constexpr const char* kDescription = "Add an actor to the scene";

    enum Location { kDefault = 0, kLeft = 1, kCenter = 2, kRight = 3, kCustom = 4 };
    enum Direction { kFromLeft = 0, kFromRight = 1, kFromTop = 2, kFromBottom = 3 };

    // Centred, on top of the default layer, half a second, not waiting.
    vylActActorEnter();
    // Gives the manipulator back while the actor is still on stage.
    ~vylActActorEnter() override;

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // Every attribute; missing ones take the element defaults (location 0, "top" false, ...).
    // The element keeps nothing of the object base (the actor names the object) and holds the
    // timing among the action's own attributes, so the walk leaves the base's out.
    void Sync(vylActionSerializer& s) override;
    void Execute() override;
    bool ApplyPreview(bool editing) override;
    void RevertPreview() override;
    std::string GetCaption() const override;
    void CollectAssets(qrAssetDependencies& dependencies) override;

    // The actor's object while a scene on stage holds it: what the preview puts on stage and
    // live editing drags ("object" is not used).
    vylObject* FindTarget() const override;
    // A position edited on the stage becomes the custom position.
    void SetPosition(qrVector2 position) override;
    // Reverts the preview, then takes the actor with its template's own position.
    void SetActor(const std::string& name) override;
    void OnActorPropertyChanged() override;

    int GetLocation() const { return location_; }
    const qrVector2& GetCustomPosition() const { return custom_; }
    const std::string& GetLayerName() const { return layer_; }
    bool IsOnTop() const { return top_; }
    float GetDistance() const { return distance_; }

private:
    // Places the actor on stage (steps shared by playing and the preview); the new object, or
    // null when nothing was placed.
    vylObject* Place();
    // The canvas point the live object is to stand on.
    qrVector2 Target(const qrObject& live) const;
    static void OnLayoutChanged(qrProperty* property, void* user);
    static void OnStateChanged(qrProperty* property, void* user);
    static void OnPositionEdited(qrProperty* property, void* user);

    std::int32_t location_ = kCenter;
    qrVector2 custom_{0.0f, 0.0f};
    std::string layer_;
    bool noLayer_ = true;
    bool top_ = true;
    bool fade_ = false;
    bool slide_ = false;
    float distance_ = 100.0f;
    std::int32_t direction_ = kFromLeft;
    bool mirror_ = false;
    std::string state_;
    // Editor working values: the layer choice (-1 until the sheet computes it), the state text.
    std::int32_t layerChoice_ = -1;
    std::string stateChoice_;
};
