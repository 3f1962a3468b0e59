// The base of images and clipping containers: a scene object that can be mirrored
// horizontally ("mirror") and flipped vertically ("flip"). The flags only tell the subclass;
// an image rebuilds its texture coordinates, a clipping container mirrors its children.
#pragma once

#include <string>

#include "scene/qrObject.h"

class qrFlipable : public qrObject {
public:
    explicit qrFlipable(qrObject* parent = nullptr, std::string name = {})
        : qrObject(parent, std::move(name)) {}

    bool IsA(std::string_view type) const override { return type == "Flipable" || qrObject::IsA(type); }
    const char* GetTypeName() const override { return "Flipable"; }

    // The object's attributes, then "mirror" and "flip" (the change operations are not called:
    // subclasses rebuild from the flags afterwards).
    bool Load(qrXML* cursor) override;
    // The object's attributes, then "mirror" and "flip" when set.
    bool Save(qrXML* cursor, int flags) override;

    virtual void OnFlipChanged() {}
    virtual void OnMirrorChanged() {}

    void SetMirror(bool mirror);
    void SetFlip(bool flip);
    bool GetMirror() const { return mirror_; }
    bool GetFlip() const { return flip_; }

    // Section "Appearance": "Mirror" and "Flip".
    void BuildFlipProperties(qrPropertySheet* sheet);

    static void OnMirrorPropertyChanged(qrProperty* property, void* user);
    static void OnFlipPropertyChanged(qrProperty* property, void* user);

protected:
    bool flip_ = false;
    bool mirror_ = false;
};
