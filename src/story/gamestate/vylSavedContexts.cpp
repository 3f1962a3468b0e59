// Matching a saved game's contexts to the page's action lists, from the top of the stack down.
#include "story/gamestate/vylSavedContexts.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/qrXML.h"
#include "story/vylActionList.h"

namespace {

// One "Context" element as saved: the place of the list it names and the text of its "List",
// which is what the list wrote of its actions (none without a "List").
struct Saved {
    std::optional<std::size_t> named;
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

// What each of the page's lists writes of its actions in a save, as ReadSaved reads it, and which
// of them hold the same actions. Each list is written once, and only when a context asks.
class ListTexts {
public:
    // The places of the page's lists that hold one text of actions.
    struct Holders {
        std::vector<std::size_t> places; // in the page's order
        std::size_t next = 0;            // none before it is free
    };

    explicit ListTexts(const vylPageLists& lists) : lists_(lists.All()) {}

    const std::string& Of(std::size_t place) {
        const auto known = texts_.find(place);
        if (known != texts_.end()) return known->second;
        written_.ClearRoot();
        lists_[place].list->Save(&written_);
        return texts_.emplace(place, written_.ElementToString()).first->second;
    }
    // The page's lists that hold exactly these actions; null when none does.
    Holders* Holding(const std::string& actions) {
        IndexHolders();
        const auto found = holders_.find(actions);
        return found == holders_.end() ? nullptr : &found->second;
    }
    // The first of them that is not running; none when every one is. Lists only ever start
    // running, so each text's search goes on from where its last one stopped: all searches
    // together pass each list once.
    static std::optional<std::size_t> FirstFree(Holders& holders,
                                                const std::unordered_set<std::size_t>& running) {
        while (holders.next < holders.places.size() && running.count(holders.places[holders.next]))
            ++holders.next;
        if (holders.next == holders.places.size()) return std::nullopt;
        return holders.places[holders.next];
    }

private:
    void IndexHolders() {
        if (indexed_) return;
        indexed_ = true;
        for (std::size_t place = 0; place < lists_.size(); ++place)
            holders_[Of(place)].places.push_back(place);
    }

    const std::vector<vylPageLists::List>& lists_;
    // One document for every list written: a page may hold tens of thousands.
    qrXML written_{"List"};
    std::unordered_map<std::size_t, std::string> texts_;
    bool indexed_ = false;
    std::unordered_map<std::string, Holders> holders_;
};

} // namespace

vylSavedContexts::vylSavedContexts(qrXML& actions, const vylPageLists& lists) : lists_(lists.All().size()) {
    const std::vector<Saved> saved = ReadSaved(actions, lists);
    contexts_.resize(saved.size());
    ListTexts texts(lists);
    std::unordered_set<std::size_t> running;
    std::unordered_set<std::string> copied;
    for (std::size_t i = saved.size(); i-- > 0;) {
        const Saved& context = saved[i];
        if (!context.hasList) continue;
        const bool asNamed = context.named && texts.Of(*context.named) == context.actions;
        ListTexts::Holders* holders = asNamed ? nullptr : texts.Holding(context.actions);
        if (asNamed || holders) {
            const std::optional<std::size_t> place =
                asNamed ? context.named : ListTexts::FirstFree(*holders, running);
            if (!place || !running.insert(*place).second) continue;
            contexts_[i] = Context{Kind::kStory, *place};
            continue;
        }
        if (!copied.insert(context.actions).second) continue;
        contexts_[i] = Context{Kind::kCopy, 0};
        ++copies_;
    }
}
