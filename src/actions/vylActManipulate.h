// The base of actions on one scene object of the current scene, named by "object". Looking
// the object up is left to the moment it is needed (FindTarget), so a renamed or deleted
// object is never held across frames.
#pragma once

#include <string>

#include "actions/vylWaitAction.h"

class qrObject;
class vylObject;

class vylActManipulate : public vylWaitAction {
public:
    explicit vylActManipulate(int blocking) : vylWaitAction(blocking) {}

    // "object" (empty when absent; the edited name follows it), then the timing of the base:
    // the object leads the element.
    void Sync(vylActionSerializer& s) override;

    // The "Object" choice of the current scene's objects of the type (any for empty).
    virtual void AddObjectProperty(qrPropertySheet* sheet, const std::string& typeFilter);
    // Copies what the action needs of its target (previous values, defaults); the base
    // copies nothing.
    virtual void CaptureTargetState(vylObject* target);
    // The story object of the target name in the current scene; null for an empty name, no
    // current scene or no such object.
    virtual vylObject* FindTarget() const;
    // The live object of what FindTarget finds; null when it finds nothing or the object has
    // no live one.
    qrObject* FindLiveTarget() const;

    // Then CaptureTargetState with what FindTarget finds.
    void SetTarget(const std::string& name);
    const std::string& GetTargetName() const { return target_; }

protected:
    // Whether a written element holds "object"; "camera" reads it but never writes it.
    virtual bool WritesTarget() const { return true; }
    // FindTarget and FindLiveTarget that log "Object not found" when they find nothing.
    vylObject* FindTargetOrReport() const;
    qrObject* FindLiveTargetOrReport() const;
    // The live object of a story object; null for none.
    static qrObject* LiveOf(const vylObject* object);

    std::string target_;
    // The copy the "Object" property edits.
    std::string editedTarget_;

private:
    static void OnObjectChanged(qrProperty* property, void* user);
};
