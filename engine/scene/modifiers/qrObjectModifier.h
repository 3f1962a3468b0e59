// Something attached to a scene object that acts on it over time: the engine's timed effects
// (fades, colour changes, moves, resizes, rotations, scalings, shakes, delayed removal) and the
// story layer's traits. The object owns its modifiers, updates them after its children every
// frame and deletes each one once its Update reports finished; OnDetach always comes first.
// Modifiers are created by key through qrObjectModifierFactory and stored as XML elements
// named by their key inside the object's "Traits".
#pragma once

#include <string>

#include "core/qrMath.h"
#include "scene/properties/qrExposedPropsObject.h"

class qrObject;
class qrPropertySheet;
class qrXML;

class qrObjectModifier : public qrExposedPropsObject {
public:
    ~qrObjectModifier() override = default;

    // One frame of dt seconds on the owning object; true when finished. A null target
    // finishes at once.
    virtual bool Update(float dt, qrObject* target) = 0;
    // The factory key and XML element name.
    virtual const std::string& GetTypeKey() const = 0;
    // The name editors show.
    virtual const std::string& GetDisplayName() const = 0;
    // Attached to the target; `restoring` when it was just read with its saved state.
    virtual void OnAttach(qrObject* target, bool restoring) {
        (void)target;
        (void)restoring;
    }
    // About to leave the target (finished, replaced, removed or the target destroyed).
    virtual void OnDetach(qrObject* target) { (void)target; }
    // The base reads and writes the "Expose" entries.
    virtual bool Load(qrXML* cursor);
    virtual bool Save(qrXML* cursor, int flags);
    virtual void BuildPropertySheet(qrPropertySheet* sheet) { (void)sheet; }

    // Where the target's pivot rests while this modifier displaces it (the pivot a saved
    // object must record); false when the modifier leaves the pivot alone.
    virtual bool GetRestingPivot(qrVector2& pivot) const {
        (void)pivot;
        return false;
    }

protected:
    // counter / time, or with sine the eased 0.5 - 0.5 cos(pi t) (pi as a single-precision
    // value, the cosine taken in double precision). The caller guarantees time > 0.
    static float Progress(float counter, float time, bool sine);
};
