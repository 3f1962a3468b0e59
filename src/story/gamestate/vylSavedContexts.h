// What the "Actions" of a saved game restore, worked out once before anything changes, for the
// check that refuses a load and for the runner that carries it out. Each "Context" element with a
// "List" stands for one of the page's own lists (vylPageLists): the one it names when that holds
// the actions it saved, else the first of the page's lists holding them that no context above it
// runs (older saves name none). One whose actions no list of the page holds (the story changed
// since) becomes a copy the runner makes. A list runs in one context at most, as playing it again
// removes it from below: a context whose list, or whose copy's actions, runs above it restores
// nothing. So a load never stacks more of the page's lists than it holds, and the copies older
// players stacked beside them go. The work is linear in the contexts and the page's lists.
//
// A list is kept by its place among the page's lists, not by its address: the load renews the
// page it restores onto (a page read back from its snapshot has new threads), and the places of
// the same page stay. Leans on the page's lists and the XML cursor.
#pragma once

#include <cstddef>
#include <vector>

#include "story/gamestate/vylPageLists.h"

class qrXML;

class vylSavedContexts {
public:
    enum class Kind {
        kNone,  // no "List", or a list that runs above it
        kStory, // the page's list
        kCopy,  // a copy of what it saved
    };
    struct Context {
        Kind kind = Kind::kNone;
        // kStory only: the list's place in vylPageLists::All().
        std::size_t place = 0;
    };

    // Nothing saved.
    vylSavedContexts() = default;
    // The cursor on the "Actions" element, where it ends.
    vylSavedContexts(qrXML& actions, const vylPageLists& lists);

    // One for each "Context" element, in document order (the bottom of the stack first).
    const std::vector<Context>& GetContexts() const { return contexts_; }
    // The copies the runner would make.
    std::size_t CountCopies() const { return copies_; }
    // How many lists the page held when they were matched: the places stand for those.
    std::size_t CountPageLists() const { return lists_; }

private:
    std::vector<Context> contexts_;
    std::size_t copies_ = 0;
    std::size_t lists_ = 0;
};
