// Mirror and flip flags of images and clipping containers: XML and property sheet.
#include "scene/objects/qrFlipable.h"

#include "core/qrXML.h"
#include "scene/properties/qrPropertySheet.h"

// Holds two boolean flags and tells the object when they change. The setters store the new value
// first and then call the matching hook, so a subclass override reads the flag as it now stands.
// Edits on the property sheet write the flag in place and reach the same hook through a static
// callback.
bool qrFlipable::Load(qrXML* cursor) {
    if (!qrObject::Load(cursor)) return false;
    mirror_ = cursor->ReadBool("mirror", false);
    flip_ = cursor->ReadBool("flip", false);
    return true;
}

bool qrFlipable::Save(qrXML* cursor, int flags) {
    if (!qrObject::Save(cursor, flags)) return false;
    // A flag that is off is left out; Load reads a missing attribute as false, so nothing is lost.
    cursor->WriteBoolIfTrue("mirror", mirror_);
    cursor->WriteBoolIfTrue("flip", flip_);
    return true;
}

void qrFlipable::SetMirror(bool mirror) {
    mirror_ = mirror;
    OnMirrorChanged();
}

void qrFlipable::SetFlip(bool flip) {
    flip_ = flip;
    OnFlipChanged();
}

void qrFlipable::BuildFlipProperties(qrPropertySheet* sheet) {
    if (!sheet) return;
    // The callbacks cast this void pointer straight back to qrFlipable, so it must start as
    // exactly that type; with several bases, as in qrGroupSet, another base's address can differ.
    void* const self = static_cast<qrFlipable*>(this);
    sheet->AddTitle("Appearance");
    sheet->AddBool("Mirror", &mirror_, &OnMirrorPropertyChanged, self);
    sheet->AddBool("Flip", &flip_, &OnFlipPropertyChanged, self);
}

void qrFlipable::OnMirrorPropertyChanged(qrProperty* property, void* user) {
    (void)property;
    if (auto* object = static_cast<qrFlipable*>(user)) object->OnMirrorChanged();
}

void qrFlipable::OnFlipPropertyChanged(qrProperty* property, void* user) {
    (void)property;
    if (auto* object = static_cast<qrFlipable*>(user)) object->OnFlipChanged();
}
