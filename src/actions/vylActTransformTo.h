// The base of the actions that bring one number of an object of the current scene to a value
// ("to"), at once or over "time" (eased with "smooth"): "rotate" and "scale". It holds their
// loading, saving, running, preview and capture; each derived action names the number (how
// to read and write it on the live object), the modifier that animates it, the property that
// edits it and the verb of its caption. Leans on vylActTransform.
#pragma once

#include <string>

#include "actions/vylActTransform.h"

class qrObject;
class qrObjectModifier;

class vylActTransformTo : public vylActTransform {
public:
    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // "object", "wait", "time", "to", "smooth".
    void Sync(vylActionSerializer& s) override;
    void Execute() override;
    bool ApplyPreview(bool editing) override;
    void RevertPreview() override;
    void CaptureTargetState(vylObject* target) override;
    std::string GetCaption() const override;

    float GetTo() const { return to_; }

protected:
    // Blocking, over one second by default.
    explicit vylActTransformTo(int component);

    virtual float Get(const qrObject* live) const = 0;
    virtual void Put(qrObject* live, float value) const = 0;
    // The modifier that takes the live object from `from` to `to_`.
    virtual qrObjectModifier* NewModifier(float from) const = 0;
    // The sheet row that edits `to_`, calling OnEdited with `user` on each change.
    virtual void AddValueProperty(qrPropertySheet* sheet, void* user) = 0;
    // The first word of the caption: "Rotate", "Scale".
    virtual const char* Verb() const = 0;

    static void OnEdited(qrProperty* property, void* user);

    bool smooth_ = false;
    float to_ = 0.0f;

private:
    float preview_ = 0.0f;
};
