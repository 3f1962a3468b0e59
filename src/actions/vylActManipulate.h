// The base of actions on one scene object of the current scene, named by "object". Looking
// the object up is left to the moment it is needed (FindTarget), so a renamed or deleted
// object is never held across frames.
#pragma once

#include <string>

#include "actions/vylWaitAction.h"

class vylObject;

class vylActManipulate : public vylWaitAction {
public:
    explicit vylActManipulate(int blocking) : vylWaitAction(blocking) {}

    // "object" (empty when absent); the edited name follows it.
    bool Load(qrXML* cursor) override;
    // "object", always.
    bool Save(qrXML* cursor) override;

    // The "Object" choice of the current scene's objects of the type (any for empty).
    virtual void AddObjectProperty(qrPropertySheet* sheet, const std::string& typeFilter);
    // Copies what the action needs of its target (previous values, defaults); the base
    // copies nothing.
    virtual void CaptureTargetState(vylObject* target);
    // The story object of the target name in the current scene; null for an empty name, no
    // current scene or no such object.
    virtual vylObject* FindTarget() const;

    // Then CaptureTargetState with what FindTarget finds.
    void SetTarget(const std::string& name);
    const std::string& GetTargetName() const { return target_; }

protected:
    std::string target_;
    // The copy the "Object" property edits.
    std::string editedTarget_;

private:
    static void OnObjectChanged(qrProperty* property, void* user);
};
