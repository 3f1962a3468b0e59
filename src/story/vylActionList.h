// The ordered story actions of a page, a page thread or a restored runner context. The list
// owns its actions, reads and writes them as "Action" elements whose "type" names the action
// (created through the action registry), and lists the labels it holds. Observers are told
// when the list is destroyed, so a runner never keeps running a list that is gone. A list that
// stops at its end (a screen's) holds the runner there instead of leaving it.
#pragma once

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "core/qrObservable.h"

class qrXML;
class vylAction;
class vylActionList;

template <>
class qrObserver<vylActionList> {
public:
    virtual ~qrObserver() = default;
    virtual void OnActionListDestroyed(vylActionList* list) { (void)list; }
};

class vylActionList : public qrObservable<vylActionList> {
public:
    using Actions = std::vector<std::unique_ptr<vylAction>>;

    vylActionList();
    virtual ~vylActionList();
    vylActionList(const vylActionList&) = delete;
    vylActionList& operator=(const vylActionList&) = delete;

    void Clear();
    // The cursor's "Action" children replace the list; unknown keys and actions that refuse
    // their element are dropped without a trace. False only for a null cursor.
    bool Load(qrXML* cursor);
    // One "Action" child with "type" per action. False for a null cursor.
    bool Save(qrXML* cursor) const;
    // Appends the name of every label, in list order.
    void CollectLabelNames(std::list<std::string>& out) const;

    const Actions& GetActions() const { return actions_; }
    int GetCount() const { return static_cast<int>(actions_.size()); }
    // Null outside the list.
    vylAction* GetAction(int index) const;
    void Append(std::unique_ptr<vylAction> action);

    // Whether a runner that reaches the end stays on this list (until its owner takes it off)
    // rather than going on with the list below.
    bool StopsAtEnd() const { return stopAtEnd_; }
    void SetStopAtEnd(bool stop) { stopAtEnd_ = stop; }

    // One "Action" element to a new action; null for an unknown key or a refused element.
    static std::unique_ptr<vylAction> CreateFrom(qrXML* cursor);

private:
    Actions actions_;
    bool stopAtEnd_ = false;
};
