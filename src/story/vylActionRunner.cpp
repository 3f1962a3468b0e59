// Running, jumping, saving and restoring the stack of action lists.
#include "story/vylActionRunner.h"

#include <algorithm>
#include <unordered_set>

#include "core/qrAssert.h"
#include "core/qrXML.h"
#include "story/gamestate/vylSavedContexts.h"
#include "story/vylActLabel.h"
#include "story/vylAction.h"
#include "story/vylGraveyard.h"

vylActionRunner::vylActionRunner() = default;

vylActionRunner::~vylActionRunner() {
    Clear();
}

void vylActionRunner::Validate() const {
    std::unordered_set<const vylActionList*> running;
    running.reserve(contexts_.size());
    for (const vylActionContext& context : contexts_) {
        QR_ASSERT(context.list, "a running context names its list");
        QR_ASSERT(context.index >= 0, "a running context's index is not negative");
        QR_ASSERT(context.list->HasObserver(this), "the runner hears of a running list's end");
        QR_ASSERT(running.insert(context.list).second, "a list runs in one context only");
    }
}

// A list runs in one context only (Validate), so the runner stops watching it with its context.
void vylActionRunner::RemoveContext(std::list<vylActionContext>::iterator context) {
    QR_ASSERT(context != contexts_.end(), "a context removed is on the stack");
    vylActionList* list = context->list;
    contexts_.erase(context);
    list->RemoveObserver(this);
}

void vylActionRunner::Clear() {
    Changed();
    while (!contexts_.empty())
        RemoveContext(contexts_.begin());
    // An action of a restored list may be the one whose Execute cleared the runner.
    for (auto& list : ownedLists_)
        vylGraveyard::Bury(std::move(list));
    ownedLists_.clear();
}

void vylActionRunner::PushContext(vylActionList* list, int owner) {
    Push(list, owner, false);
}

void vylActionRunner::PushScreenContext(vylActionList* list, int owner) {
    Push(list, owner, true);
}

void vylActionRunner::Push(vylActionList* list, int owner, bool screen) {
    if (!list) return;
    Changed();
    const auto running = std::find_if(contexts_.begin(), contexts_.end(),
                                      [list](const vylActionContext& c) { return c.list == list; });
    if (running != contexts_.end()) RemoveContext(running);
    contexts_.push_front(vylActionContext{list, 0, nullptr, owner, screen});
    list->AddObserver(this);
}

void vylActionRunner::PushUnder(vylActionList* list, int owner) {
    if (!list) return;
    const bool running = std::any_of(contexts_.begin(), contexts_.end(),
                                     [list](const vylActionContext& c) { return c.list == list; });
    if (running) return;
    Changed();
    contexts_.push_back(vylActionContext{list, 0, nullptr, owner, false});
    list->AddObserver(this);
}

void vylActionRunner::PopContext(int owner) {
    if (contexts_.empty()) return;
    if (owner != -1 && owner != contexts_.front().owner) return;
    Changed();
    RemoveContext(contexts_.begin());
}

void vylActionRunner::RemoveScreenContext(const vylActionList* list) {
    const auto pushed = std::find_if(contexts_.begin(), contexts_.end(), [list](const vylActionContext& c) {
        return c.screen && c.list == list;
    });
    if (pushed == contexts_.end()) return;
    Changed();
    RemoveContext(pushed);
}

void vylActionRunner::OnActionListDestroyed(vylActionList* list) {
    Changed();
    for (auto it = contexts_.begin(); it != contexts_.end();)
        it = it->list == list ? contexts_.erase(it) : std::next(it);
    list->RemoveObserver(this);
}

vylAction* vylActionRunner::GetCurrentAction() const {
    return contexts_.empty() ? nullptr : contexts_.front().current;
}

bool vylActionRunner::AdvanceTop() {
    if (contexts_.empty()) return false;
    vylActionContext& top = contexts_.front();
    QR_ASSERT(top.list, "the top context names its list");
    top.current = nullptr;
    const int count = top.list->GetCount();
    if (count > 0 && top.index < count) {
        ++top.index;
        if (top.index < count) return false;
    }
    // A list that stops at its end (an open screen's) keeps the runner there: the lists below
    // it, and the reader's skips, wait until its owner takes it off.
    if (top.list->StopsAtEnd()) {
        top.index = count;
        return true;
    }
    RemoveContext(contexts_.begin());
    return true;
}

void vylActionRunner::Advance() {
    Changed();
    AdvanceTop();
}

void vylActionRunner::Skip(bool advance) {
    if (advance) {
        Advance();
        return;
    }
    if (vylAction* current = GetCurrentAction()) current->Skip();
}

void vylActionRunner::Update(float dt) {
    const std::uint64_t generation = generation_;
    while (!contexts_.empty()) {
        vylActionContext& context = contexts_.front();
        vylAction* action = context.current;
        if (action) {
            // A non-blocking action is current here only when its Execute pushed a context (a
            // branch that opened a screen) or a restore put it there: it was carried out, and
            // it never reports done.
            if (action->IsBlocking()) {
                action->Update(dt);
                if (generation_ != generation || !action->IsDone()) return;
            }
            AdvanceTop();
            continue; // the next action, or the context below, in this same update
        }
        action = context.list->GetAction(context.index);
        context.current = action;
        if (!action) {
            AdvanceTop();
            return;
        }
        while (!action->IsBlocking()) {
            action->Execute();
            if (generation_ != generation) return;
            // The context below a finished list goes on at the next update.
            if (AdvanceTop()) return;
            action = context.list->GetAction(context.index);
            context.current = action;
            if (!action) return;
        }
        action->Execute();
        return;
    }
}

bool vylActionRunner::GotoLabel(const std::string& name) {
    for (auto context = contexts_.begin(); context != contexts_.end(); ++context) {
        const vylActionList::Actions& actions = context->list->GetActions();
        for (std::size_t i = 0; i < actions.size(); ++i) {
            if (actions[i]->GetKey() != vylActLabel::kKey) continue;
            const auto* label = dynamic_cast<const vylActLabel*>(actions[i].get());
            if (!label || label->GetName() != name) continue;
            Changed();
            while (contexts_.begin() != context)
                RemoveContext(contexts_.begin());
            context->index = static_cast<int>(i);
            context->current = nullptr;
            return true;
        }
    }
    return false;
}

void vylActionRunner::Save(qrXML* cursor, const vylPageLists& lists) const {
    if (!cursor) return;
    for (auto context = contexts_.rbegin(); context != contexts_.rend(); ++context) {
        // A game loads with its screens closed: an open screen's actions would run without it,
        // and the page's own action would start again instead of going on.
        if (context->screen) continue;
        cursor->AddChild("Context");
        cursor->WriteInt("index", context->index);
        // The page's own list when the page is a screen: it holds the story at its end as the
        // screen's list would, loaded or not.
        cursor->WriteBoolIfTrue("stop-at-end", context->list->StopsAtEnd());
        lists.WriteName(*context->list, *cursor);
        if (context->current) {
            cursor->AddChild("CurrentAction");
            context->current->SaveState(cursor);
            cursor->LeaveChild();
        }
        cursor->AddChild("List");
        context->list->Save(cursor);
        cursor->LeaveChild();
        cursor->LeaveChild();
    }
}

vylActionList* vylActionRunner::CreateOwnedList() {
    ownedLists_.push_back(std::make_unique<vylActionList>());
    return ownedLists_.back().get();
}

void vylActionRunner::PushRestored(vylActionList* list, int index, int owner) {
    const int count = list->GetCount();
    // A list that stops at its end was saved waiting there: its last action is over.
    if (index >= count) index = list->StopsAtEnd() ? count : std::max(count - 1, 0);
    contexts_.push_front(vylActionContext{list, index, nullptr, owner, false});
    list->AddObserver(this);
}

void vylActionRunner::Load(qrXML* cursor, const vylPageLists& lists) {
    if (!cursor) {
        Clear();
        return;
    }
    const vylSavedContexts saved(*cursor, lists);
    Load(*cursor, lists, saved);
}

// A list's actions start from what the save holds of them, made anew like a copy's, never from
// what an earlier run of the story's own list left in them (a screen's list, run over another
// page since, is not read back when the screen closes): the load plays on as it would in a
// player just started. The saved text is what the list writes, so the actions are the story's.
void vylActionRunner::Load(qrXML& actions, const vylPageLists& lists, const vylSavedContexts& saved) {
    Clear();
    QR_ASSERT(saved.CountPageLists() == lists.All().size(), "the saved contexts were matched to these lists");
    auto restored = saved.GetContexts().begin();
    // Whether the top context had started its action when it was saved.
    bool topStarted = false;
    if (actions.EnterChild("Context")) {
        do {
            QR_ASSERT(restored != saved.GetContexts().end(), "a context was matched for each element");
            const vylSavedContexts::Context& context = *restored++;
            if (context.kind == vylSavedContexts::Kind::kNone) continue;
            const int index = std::max(actions.ReadInt("index", 0), 0);
            const bool stops = actions.ReadBool("stop-at-end", false);
            const bool started = actions.EnterChild("CurrentAction") && actions.LeaveChild();
            const bool story = context.kind == vylSavedContexts::Kind::kStory;
            const vylPageLists::List own = story ? lists.All()[context.place] : vylPageLists::List{};
            vylActionList* list = story ? own.list : CreateOwnedList();
            actions.EnterChild("List");
            list->Load(&actions);
            actions.LeaveChild();
            if (!story) list->SetStopAtEnd(stops);
            PushRestored(list, index, own.owner);
            topStarted = started;
        } while (actions.NextSibling("Context"));
        actions.LeaveChild();
    }
    Changed();
    // An action saved before it started (the runner had just jumped or been pushed) is started
    // by the next update; made current unstarted it would wait for a done that never comes.
    if (contexts_.empty() || !topStarted) return;
    vylActionContext& top = contexts_.front();
    top.current = top.list->GetAction(top.index);
    if (top.current) top.current->Resume();
}
