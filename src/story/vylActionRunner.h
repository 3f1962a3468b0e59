// Runs story actions: a stack of running action lists, the current page's main list at the
// bottom and threads, screens and other pushed lists above it. Each frame, actions that do not
// block run back to back until a blocking one starts, a list ends or an action changes the
// stack; a blocking action is ticked until done. The runner also jumps to labels, forwards the
// reader's skip, and writes and restores its whole state inside a saved game ("Context"
// elements, bottom first, each with "index", "stop-at-end" when its list stops there, the name
// of the page's list it runs (vylPageLists), an optional "CurrentAction" and its "List"). A load
// runs the page's own lists again, so that playing one while its restored context runs does
// what it does without a load.
//
// Actions may clear, push, pop, jump, advance or restore the runner from inside any call. Each
// such change bumps a generation counter, and after every call into an action the update stops
// if it moved: the action may be deleted, and an action just restored must not be passed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "story/gamestate/vylPageLists.h"
#include "story/vylActionContext.h"
#include "story/vylActionList.h"

class qrXML;
class vylAction;
class vylSavedContexts;

class vylActionRunner : private qrObserver<vylActionList> {
public:
    vylActionRunner();
    ~vylActionRunner() override;
    vylActionRunner(const vylActionRunner&) = delete;
    vylActionRunner& operator=(const vylActionRunner&) = delete;

    bool IsEmpty() const { return contexts_.empty(); }
    // Every context, then the lists the runner made while restoring.
    void Clear();
    // On top, at the list's first action; a context already running the list is removed first.
    // Null does nothing.
    void PushContext(vylActionList* list, int owner);
    // At the bottom of the stack, at the list's first action, as a page's own list stands under
    // the lists it started. Null, or a list that runs already, does nothing.
    void PushUnder(vylActionList* list, int owner);
    // Removes the top context when owner is -1 or its owner.
    void PopContext(int owner);
    // An open screen's list, pushed as PushContext does: it leaves with RemoveScreenContext, and
    // a save leaves it out.
    void PushScreenContext(vylActionList* list, int owner);
    // Removes the context a screen's opening pushed for the list, wherever it stands; what was
    // pushed above it (a thread it started) stays. Nothing when there is none.
    void RemoveScreenContext(const vylActionList* list);
    vylAction* GetCurrentAction() const;
    // Moves the top context past its action; a list that ends leaves the stack, unless it
    // stops at its end.
    void Advance();
    // true: Advance. false: the current action's Skip.
    void Skip(bool advance);
    void Update(float dt);
    // The first "label" of that exact name, from the top context down; the contexts above the
    // one holding it are removed and the label runs next. False, changing nothing, when none.
    bool GotoLabel(const std::string& name);
    // Open screens' contexts are left out; each of the page's lists is named as `lists` names it.
    void Save(qrXML* cursor, const vylPageLists& lists = vylPageLists(nullptr)) const;
    // Rebuilds the stack from what Save wrote; the top action is made current and resumed,
    // not executed. Each context runs the page's list it stands for (vylSavedContexts), else a
    // copy of what it saved, which the runner owns; either way its actions are made anew from
    // what the save holds. Contexts without "List", and those whose list runs above them, are
    // skipped, and so are unknown actions. A list saved as stopping at its end (the page's, when
    // the page is a screen) stops there again, and one saved there stays there.
    void Load(qrXML* cursor, const vylPageLists& lists = vylPageLists(nullptr));
    // The same, with the contexts already matched to these lists on the cursor's "Actions".
    void Load(qrXML& actions, const vylPageLists& lists, const vylSavedContexts& saved);
    // A new empty list that the runner owns until Clear.
    vylActionList* CreateOwnedList();

    const std::list<vylActionContext>& GetContexts() const { return contexts_; }
    // Moves with every change of the stack made from outside the update.
    std::uint64_t GetGeneration() const { return generation_; }
    // QR_ASSERTs the stack's invariants: every context names a list, at an index not below 0,
    // that the runner watches (so it hears of the list's end), and no list runs twice. The
    // story application runs it after every frame of a sanitizer build.
    void Validate() const;

private:
    void OnActionListDestroyed(vylActionList* list) override;
    void Changed() { ++generation_; }
    // Removes the context and stops watching its list.
    void RemoveContext(std::list<vylActionContext>::iterator context);
    void Push(vylActionList* list, int owner, bool screen);
    void PushRestored(vylActionList* list, int index, int owner);
    // Advance without counting as a change; true when the top context's list is over (it left
    // the stack or stops at its end).
    bool AdvanceTop();

    // Front is the top.
    std::list<vylActionContext> contexts_;
    std::list<std::unique_ptr<vylActionList>> ownedLists_;
    std::uint64_t generation_ = 0;
};
