// Cast members.
#include "story/vylActor.h"

#include "core/qrXML.h"
#include "scene/qrObject.h"
#include "story/vylObject.h"
#include "story/vylObjectFactory.h"

// Keeps a cast member's attributes with its own template document, and builds stage objects from
// that document. The template pointer is set from construction on, and copying and loading replace
// it with a new document, so other methods dereference it unchecked; a separate flag tells a real
// template from the placeholder.
vylActor::vylActor() : template_(std::make_unique<qrXML>("root")) {}

vylActor::~vylActor() = default;

vylActor::vylActor(const vylActor& other) : vylActor() {
    Assign(other);
}

void vylActor::Assign(const vylActor& other) {
    if (this == &other) return;
    name_ = other.name_;
    definedName_ = other.definedName_;
    color_ = other.color_;
    gender_ = other.gender_;
    hasTemplate_ = other.hasTemplate_;
    template_ = std::make_unique<qrXML>(*other.template_);
}

bool vylActor::Load(qrXML* cursor) {
    if (!cursor) return false;
    // Read into a local first, so an element refused for its empty name leaves the actor
    // unchanged.
    const std::string name = cursor->ReadString("name", "");
    if (name.empty()) return false;
    name_ = name;
    definedName_ = name;
    color_ = cursor->ReadColor("color", qrColor(1.0f, 1.0f, 1.0f, 1.0f));
    gender_ = cursor->ReadInt("gender", 0);
    hasTemplate_ = cursor->EnterFirstChild();
    if (hasTemplate_) {
        template_ = std::make_unique<qrXML>(*cursor);
        cursor->LeaveChild();
    }
    return true;
}

bool vylActor::Save(qrXML* cursor) const {
    if (!cursor) return false;
    cursor->WriteString("name", name_);
    cursor->WriteColor("color", color_);
    cursor->WriteInt("gender", gender_);
    // The placeholder is not written, as a later load would take it for a real template.
    if (hasTemplate_) cursor->InsertCopy(*template_, false);
    return true;
}

std::unique_ptr<vylObject> vylActor::CreateStoryObject() const {
    std::unique_ptr<vylObject> object =
        vylObjectFactory::Instance()->CreateStoryObject(template_.get(), true);
    if (!object) return nullptr;
    // Without a live object, the story object is returned unnamed and its scripts unbound.
    if (qrObject* live = object->GetInstance()) {
        live->SetName("Actor: " + id_);
        object->CaptureDefinition(0);
        object->BindScripts();
    }
    return object;
}
