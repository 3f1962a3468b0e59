// The named visual states of the two set classes ("Set" and "CanvasSet"): a table of named
// XML fragments, each holding the objects to show in that state, the name of the current
// state, the transition choice, the "State" elements of the set's XML and the "States"
// section of its property sheet. Switching builds the set's content anew from the state's XML
// (ApplyState, which each set class implements).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class qrAssetDependencies;
class qrObject;
class qrProperty;
class qrPropertySheet;
class qrXML;

// How a set goes from one state to the next; the set classes give the speeds their meaning
// ((Default) and None switch without a cross-fade).
enum qrStateTransition : std::int32_t {
    kStateTransitionDefault = 0,
    kStateTransitionFast = 1,
    kStateTransitionSlow = 2,
    kStateTransitionSlower = 3,
    kStateTransitionSlowest = 4,
    kStateTransitionNone = 5,
};

class qrStateObject {
public:
    qrStateObject();
    virtual ~qrStateObject();
    qrStateObject(const qrStateObject&) = delete;
    qrStateObject& operator=(const qrStateObject&) = delete;

    // Shows the objects of the state whose "State" element is under the cursor.
    virtual void ApplyState(qrXML* state, bool animate) = 0;

    // The state part of a "Set" or "CanvasSet"; null for any other object and for null.
    static qrStateObject* FromObject(qrObject* object);
    // True for "StateObject": the set classes answer that type name through it.
    bool IsA(std::string_view type) const { return type == "StateObject"; }

    bool HasState(const std::string& name) const { return states_.count(name) != 0; }
    // The name becomes current even when there is no such state; an existing state is applied.
    void SetState(const std::string& name, bool animate);
    const std::string& GetCurrentState() const { return current_; }
    const std::vector<std::string>& GetStateNames() const { return names_; }
    // The state's XML (a document whose root is a copy of its "State" element), or null.
    qrXML* GetStateXML(const std::string& name) const;
    qrStateTransition GetTransition() const { return static_cast<qrStateTransition>(transition_); }
    void SetTransition(qrStateTransition transition) { transition_ = transition; }

    // "state", "transition" and the "State" children (unnamed ones skipped, a repeated name
    // keeps the later content and its first place). The first state is current when "state"
    // is empty. With `apply` the current state is shown without a transition.
    bool Load(qrXML* cursor, bool apply);
    // "state", "transition" when not 0, and one "State" per name in the order read.
    bool Save(qrXML* cursor) const;
    // The assets every state refers to, shown or not.
    void CollectAssets(qrAssetDependencies& assets) const;
    // Section "States": the state name (a read-only choice of the names) and the transition.
    void BuildPropertySheet(qrPropertySheet* sheet);

    // The sheet's callback: applies the edited name, with a transition, when it differs from
    // the current one. `user` is the qrStateObject.
    static void OnStateNameChanged(qrProperty* property, void* user);

protected:
    // Creates each object element under the cursor through the object-type registry (unknown
    // names skipped), loads it and adds it to `container`; the object ends with `parent` as its
    // parent pointer.
    static void LoadStateObjects(qrXML* cursor, qrObject* container, qrObject* parent);

    std::map<std::string, std::unique_ptr<qrXML>> states_;
    std::vector<std::string> names_;
    std::string current_;
    std::string edited_;
    std::int32_t transition_ = kStateTransitionDefault;
};
