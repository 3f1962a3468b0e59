// Condition trees: loading, saving, copying and evaluating.
#include "story/vylCondition.h"

#include "core/qrXML.h"
#include "scene/properties/qrPropertySheet.h"
#include "story/vylConditionRegistry.h"

// Builds trees whose nodes own their children and point back to their parent. Loading and cloning
// both create nodes through the registry by key, so a key it does not know drops that node with
// its whole subtree. Evaluation recurses through the same tree, from a node's own test down to its
// children.
vylCondition::vylCondition(const vylCondition& other) : qrPropertyOwner(other) {
    CloneChildrenFrom(other);
}

vylCondition::~vylCondition() = default;

void vylCondition::CloneChildrenFrom(const vylCondition& other) {
    for (const auto& child : other.children_)
        if (auto copy = child->Clone()) AddChild(std::move(copy));
}

void vylCondition::AddChild(std::unique_ptr<vylCondition> child) {
    if (!child) return;
    child->parent_ = this;
    children_.push_back(std::move(child));
}

void vylCondition::BuildPropertySheet(qrPropertySheet* sheet) {
    if (sheet) sheet->AddTitle(GetDisplayName());
}

bool vylCondition::Load(qrXML* cursor) {
    if (!cursor) return false;
    children_.clear();
    if (!cursor->EnterChild("Condition")) return true;
    do {
        std::unique_ptr<vylCondition> child(
            vylConditionRegistry::Instance()->Create(cursor->ReadString("type", "")));
        // The continue still runs the loop's NextSibling test, so the cursor moves past the
        // skipped element.
        if (!child) continue;
        vylCondition* loaded = child.get();
        // Attached first, so the child already has its parent while it loads.
        AddChild(std::move(child));
        loaded->Load(cursor);
    } while (cursor->NextSibling("Condition"));
    cursor->LeaveChild();
    return true;
}

bool vylCondition::Save(qrXML* cursor) const {
    if (!cursor) return false;
    for (const auto& child : children_) {
        cursor->AddChild("Condition");
        cursor->WriteString("type", child->GetKey());
        child->Save(cursor);
        cursor->LeaveChild();
    }
    return true;
}

bool vylCondition::EvaluateTree() const {
    if (Evaluate()) return true;
    // Needed because all starts true: without it a childless node whose own test failed would
    // count as true.
    if (children_.empty()) return false;
    bool all = true;
    for (const auto& child : children_)
        all = child->EvaluateTree() && all; // every child runs, no early stop
    return all;
}

std::unique_ptr<vylCondition> vylCondition::Clone() const {
    std::unique_ptr<vylCondition> copy(vylConditionRegistry::Instance()->Create(GetKey()));
    if (!copy) return nullptr;
    CopySettingsTo(copy.get());
    copy->CloneChildrenFrom(*this);
    return copy;
}
