// A node of a condition tree: the test that decides whether a branch is taken or a menu option
// shown. A root (always a null condition) owns any number of children, each of which may have
// its own. Nodes are made by type key through vylConditionRegistry, read and written as
// "Condition" elements, describe themselves for the editor and evaluate against game memory.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "scene/properties/qrPropertyOwner.h"

class qrXML;

class vylCondition : public qrPropertyOwner {
public:
    using Children = std::vector<std::unique_ptr<vylCondition>>;

    vylCondition() = default;
    // Clones of every child whose key is registered.
    vylCondition(const vylCondition& other);
    vylCondition& operator=(const vylCondition&) = delete;
    ~vylCondition() override;

    // A section titled with the display name (nothing for a null sheet).
    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // Base: the "Condition" children of the cursor's element replace the children (types not
    // registered are skipped with all under them). False for a null cursor.
    virtual bool Load(qrXML* cursor);
    // Base: one "Condition" child with "type" per child. False for a null cursor.
    virtual bool Save(qrXML* cursor) const;
    virtual std::string GetKey() const = 0;
    virtual std::string GetDisplayName() const = 0;
    // One line for the editor.
    virtual std::string Describe() const = 0;
    virtual bool IsValid() const { return true; }
    // The node's own test.
    virtual bool Evaluate() const = 0;
    // Copies this type's settings into another node of the same type.
    virtual void CopySettingsTo(vylCondition* other) const = 0;

    // True when the node's own test holds; else, with children, when every child's tree holds
    // (all are evaluated); else false.
    bool EvaluateTree() const;
    // A new node of the same key with these settings and clones of the children; null when the
    // key is not registered.
    std::unique_ptr<vylCondition> Clone() const;

    const Children& GetChildren() const { return children_; }
    vylCondition* GetParent() const { return parent_; }
    void AddChild(std::unique_ptr<vylCondition> child);
    void ClearChildren() { children_.clear(); }

private:
    void CloneChildrenFrom(const vylCondition& other);

    Children children_;
    vylCondition* parent_ = nullptr;
};
