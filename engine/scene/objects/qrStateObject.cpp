// Named states: their XML, switching, loading a state's objects and the property section.
#include "scene/objects/qrStateObject.h"

#include <algorithm>

#include "assets/qrAssetDependencies.h"
#include "core/qrXML.h"
#include "scene/properties/qrPropEnum.h"
#include "scene/properties/qrPropStringEnum.h"
#include "scene/properties/qrPropertySheet.h"
#include "scene/qrObject.h"
#include "scene/qrObjectTypeRegistry.h"

// Keeps each named state as its own piece of XML and turns one into live objects on request. Load
// fills states_ for lookup and names_ for order, SetState finds the XML and passes it to the
// derived class's ApplyState, and LoadStateObjects builds the objects from it. The stored XML is
// also a cursor, so whoever walks it must bring it back to the state's element for the next use.
qrStateObject::qrStateObject() = default;
qrStateObject::~qrStateObject() = default;

qrStateObject* qrStateObject::FromObject(qrObject* object) {
    if (!object) return nullptr;
    if (!object->IsA("Set") && !object->IsA("CanvasSet")) return nullptr;
    return dynamic_cast<qrStateObject*>(object);
}

qrXML* qrStateObject::GetStateXML(const std::string& name) const {
    const auto it = states_.find(name);
    // The map keeps ownership; the pointer is good until the states are loaded again.
    return it == states_.end() ? nullptr : it->second.get();
}

void qrStateObject::LoadStateObjects(qrXML* cursor, qrObject* container, qrObject* parent) {
    if (!cursor->EnterFirstChild()) return;
    do {
        qrObject* object = qrObjectTypeRegistry::Create(cursor->GetName());
        // An unknown type is skipped; continue still runs the loop condition, so the cursor moves
        // on.
        if (!object) continue;
        // The parent is set before loading so that the object can already refer to it, and again
        // below because AddChild may make the container the parent.
        object->SetParent(parent);
        object->Load(cursor);
        container->AddChild(object);
        if (parent != container) object->SetParent(parent);
    } while (cursor->NextElement());
    cursor->LeaveChild();
}

void qrStateObject::SetState(const std::string& name, bool animate) {
    // The name is recorded even if no such state exists; in that case ApplyState isn't called and
    // the present objects stay.
    current_ = name;
    if (qrXML* state = GetStateXML(name)) ApplyState(state, animate);
}

bool qrStateObject::Load(qrXML* cursor, bool apply) {
    if (!cursor) return false;
    states_.clear();
    names_.clear();
    current_ = cursor->ReadString("state", "");
    edited_ = current_;
    transition_ = cursor->ReadInt("transition", kStateTransitionDefault);
    if (cursor->EnterChild("State")) {
        do {
            const std::string name = cursor->ReadString("name", "");
            if (name.empty()) continue;
            // A repeated name replaces the earlier definition but keeps its place: A, B, A gives
            // the order A, B with the second A's content.
            states_[name] = std::make_unique<qrXML>(*cursor);
            if (std::find(names_.begin(), names_.end(), name) == names_.end()) names_.push_back(name);
        } while (cursor->NextSibling("State"));
        cursor->LeaveChild();
    }
    // With no state named in the XML, the first one in file order is current.
    if (current_.empty() && !names_.empty()) {
        current_ = names_.front();
        edited_ = current_;
    }
    if (apply) SetState(current_, false);
    return true;
}

bool qrStateObject::Save(qrXML* cursor) const {
    if (!cursor) return false;
    cursor->WriteString("state", current_);
    if (transition_ != kStateTransitionDefault) cursor->WriteInt("transition", transition_);
    for (const std::string& name : names_) {
        qrXML* state = GetStateXML(name);
        if (!state) continue;
        cursor->AddChild("State");
        cursor->WriteString("name", name);
        if (state->EnterFirstChild()) {
            do {
                cursor->InsertCopy(*state, false);
            } while (state->NextElement());
            // Brings the stored cursor back to its element, so that a later switch or save finds
            // the children again.
            state->LeaveChild();
        }
        cursor->LeaveChild();
    }
    return true;
}

void qrStateObject::CollectAssets(qrAssetDependencies& assets) const {
    for (const auto& state : states_)
        assets.CollectFromXml(state.second.get());
}

void qrStateObject::BuildPropertySheet(qrPropertySheet* sheet) {
    if (!sheet) return;
    sheet->AddTitle("States");
    // The choice is bound to edited_ and not to current_, so the callback can tell whether a
    // switch is needed.
    qrPropStringEnum* name =
        sheet->AddStringEnum("State name", &edited_, &OnStateNameChanged, static_cast<void*>(this));
    name->SetReadOnly(true);
    for (const std::string& state : names_)
        name->AddChoice(state);
    qrPropEnum* transition = sheet->AddEnum("Transition", &transition_);
    // The order of the choices must agree with the transition numbers, which are also what the XML
    // holds.
    for (const char* choice : {"(Default)", "Fast", "Slow", "Slower", "Slowest", "None"})
        transition->AddChoice(choice);
}

void qrStateObject::OnStateNameChanged(qrProperty* property, void* user) {
    // The pointer must have been passed as a qrStateObject, as BuildPropertySheet does; a derived
    // object's address may differ under multiple inheritance.
    auto* states = static_cast<qrStateObject*>(user);
    if (!states) return;
    if (property && property->GetSheet() && property->GetSheet()->NotificationsSuppressed()) return;
    // Choosing the current state again does nothing, which spares its objects a reload.
    if (states->edited_ != states->current_) states->SetState(states->edited_, true);
}
