// The base of traits: behaviours an author attaches to a scene object for good. A trait is an
// object modifier (it lives in the object's modifier list, is ticked every frame and is saved
// under the object's "Traits") that normally never finishes, and that can tell whether it
// suits an object. Traits that react to the story do nothing while no story plays (editing).
#pragma once

#include <string>

#include "scene/modifiers/qrObjectModifier.h"

class vylObjectTrait : public qrObjectModifier {
public:
    ~vylObjectTrait() override = default;

    // Never finishes by itself.
    bool Update(float dt, qrObject* target) override;
    // False for null, else whether the object is of the trait's attach-to type.
    virtual bool CanAttachTo(qrObject* object) const = 0;

    // Whether a story plays (as opposed to the stage being edited).
    static bool StoryPlays();

protected:
    static bool IsOfType(const qrObject* object, const char* typeName);
};
