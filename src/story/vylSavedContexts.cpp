// Matching a saved game's contexts to the page's action lists, from the top of the stack down.
#include "story/vylSavedContexts.h"

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/qrXML.h"
#include "story/vylActionList.h"

namespace {

using List = vylPageLists::List;

// One "Context" element as saved: the list it names and the text of its "List", which is what
// the list wrote of its actions (none without a "List").
struct Saved {
    List named;
    bool hasList = false;
    std::string actions;
};

std::vector<Saved> ReadSaved(qrXML& actions, const vylPageLists& lists) {
    std::vector<Saved> saved;
    if (!actions.EnterChild("Context")) return saved;
    do {
        Saved context;
        context.named = lists.Named(actions);
        context.hasList = actions.EnterChild("List");
        if (context.hasList) {
            context.actions = actions.ElementToString();
            actions.LeaveChild();
        }
        saved.push_back(std::move(context));
    } while (actions.NextSibling("Context"));
    actions.LeaveChild();
    return saved;
}

// What a live list writes of its actions in a save, as ReadSaved reads it; each list's once.
class ListTexts {
public:
    explicit ListTexts(const vylPageLists& lists) : lists_(lists) {}

    const std::string& Of(const vylActionList& list) {
        const auto known = texts_.find(&list);
        if (known != texts_.end()) return known->second;
        written_.ClearRoot();
        list.Save(&written_);
        return texts_.emplace(&list, written_.ElementToString()).first->second;
    }
    // The page's lists that hold exactly these actions, in the page's order.
    const std::vector<List>* Holding(const std::string& actions) {
        if (!indexed_) {
            indexed_ = true;
            for (const List& list : lists_.All())
                byActions_[Of(*list.list)].push_back(list);
        }
        const auto found = byActions_.find(actions);
        return found == byActions_.end() ? nullptr : &found->second;
    }

private:
    const vylPageLists& lists_;
    // One document for every list written: a page may hold tens of thousands.
    qrXML written_{"List"};
    std::unordered_map<const vylActionList*, std::string> texts_;
    bool indexed_ = false;
    std::unordered_map<std::string, std::vector<List>> byActions_;
};

} // namespace

vylSavedContexts::vylSavedContexts(qrXML& actions, const vylPageLists& lists) {
    const std::vector<Saved> saved = ReadSaved(actions, lists);
    contexts_.resize(saved.size());
    ListTexts texts(lists);
    std::unordered_set<const vylActionList*> running;
    std::unordered_set<std::string> copied;
    for (std::size_t i = saved.size(); i-- > 0;) {
        const Saved& context = saved[i];
        if (!context.hasList) continue;
        const bool asNamed = context.named.list && texts.Of(*context.named.list) == context.actions;
        const std::vector<List>* holding = asNamed ? nullptr : texts.Holding(context.actions);
        if (asNamed || holding) {
            List story = asNamed ? context.named : List{};
            for (std::size_t h = 0; holding && !story.list && h < holding->size(); ++h)
                if (!running.count((*holding)[h].list)) story = (*holding)[h];
            if (!story.list || !running.insert(story.list).second) continue;
            contexts_[i] = Context{Kind::kStory, story};
            continue;
        }
        if (!copied.insert(context.actions).second) continue;
        contexts_[i] = Context{Kind::kCopy, {}};
        ++copies_;
    }
}
