// The mix-in of actions that name one cast member ("actor"): the name, the "Actor" choice of
// their property sheets and the hook that tells the action its actor changed.
#pragma once

#include <string>

#include "core/qrMath.h"

class qrProperty;
class qrPropertySheet;
class vylActionSerializer;

class vylActActorBase {
public:
    virtual ~vylActActorBase() = default;

    // The "Actor" choice of the cast (with onlyAvailable, the members with a template and no
    // object on the page but this action's own); a notice when nobody can be chosen.
    virtual void AddActorProperty(qrPropertySheet* sheet, bool onlyAvailable);
    virtual void SetActor(const std::string& name);
    // Told after the "Actor" property changed the actor; the base does nothing.
    virtual void OnActorPropertyChanged();

    const std::string& GetActor() const { return actor_; }

    // The point `distance` away from `point` in a slide direction (0 left, 1 right, 2 up,
    // 3 down; any other stays put): where an actor slides in from or out to.
    static qrVector2 Moved(qrVector2 point, int direction, float distance);

protected:
    vylActActorBase() = default;
    vylActActorBase(const vylActActorBase&) = default;
    vylActActorBase& operator=(const vylActActorBase&) = default;

    // "actor", empty when absent.
    void SyncActor(vylActionSerializer& s);

    std::string actor_;
    // The copy the "Actor" property edits.
    std::string editedActor_;

private:
    static void OnActorChanged(qrProperty* property, void* user);
};
