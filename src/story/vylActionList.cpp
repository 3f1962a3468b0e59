// Action lists and their XML; actions come from the action registry.
#include "story/vylActionList.h"

#include "core/qrXML.h"
#include "story/vylActLabel.h"
#include "story/vylActionRegistry.h"
#include "story/vylGraveyard.h"

vylActionList::vylActionList() = default;

vylActionList::~vylActionList() {
    // Observers are told before the actions are buried, so they can still look into the list
    // during the call.
    Notify(&qrObserver<vylActionList>::OnActionListDestroyed, this);
    Clear();
}

// The runner may be inside one of the actions (its Execute changed the page, and the page is
// reading itself back): they are buried, not deleted.
void vylActionList::Clear() {
    // The swap empties the list before the first action is buried, so no half-moved entry can be
    // seen through it.
    Actions old;
    old.swap(actions_);
    for (auto& action : old)
        vylGraveyard::Bury(std::move(action));
}

vylAction* vylActionList::GetAction(int index) const {
    // Tested while still signed: a negative index would become a huge position in the conversion
    // below.
    if (index < 0 || index >= GetCount()) return nullptr;
    return actions_[static_cast<std::size_t>(index)].get();
}

void vylActionList::Append(std::unique_ptr<vylAction> action) {
    // Dropping null keeps every entry valid, which Save and CollectLabelNames rely on, and lets
    // Load pass on whatever CreateFrom returns.
    if (action) actions_.push_back(std::move(action));
}

std::unique_ptr<vylAction> vylActionList::CreateFrom(qrXML* cursor) {
    std::unique_ptr<vylAction> action(vylActionRegistry::Instance()->Create(cursor->ReadString("type", "")));
    // A refused action is deleted here with its pointer.
    if (!action || !action->Load(cursor)) return nullptr;
    return action;
}

bool vylActionList::Load(qrXML* cursor) {
    if (!cursor) return false;
    // Done before looking for children, so an element without actions leaves an empty list and
    // still counts as loaded.
    Clear();
    if (!cursor->EnterChild("Action")) return true;
    do {
        Append(CreateFrom(cursor));
    } while (cursor->NextSibling("Action"));
    cursor->LeaveChild();
    return true;
}

bool vylActionList::Save(qrXML* cursor) const {
    if (!cursor) return false;
    for (const auto& action : actions_) {
        cursor->AddChild("Action");
        cursor->WriteString("type", action->GetKey());
        action->Save(cursor);
        cursor->LeaveChild();
    }
    return true;
}

void vylActionList::CollectLabelNames(std::list<std::string>& out) const {
    for (const auto& action : actions_) {
        if (action->GetKey() != vylActLabel::kKey) continue;
        if (const auto* label = dynamic_cast<const vylActLabel*>(action.get()))
            out.push_back(label->GetName());
    }
}
