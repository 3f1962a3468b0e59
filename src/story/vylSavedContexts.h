// What the "Actions" of a saved game restore, worked out before anything changes. Each "Context"
// element with a "List" stands for one of the page's own lists (vylPageLists): the one it names
// when that holds the actions it saved, else the first of the page's lists holding them that no
// context above it runs (older saves name none). One whose actions no list of the page holds
// (the story changed since) becomes a copy the runner makes. A list runs in one context at most,
// as playing it again removes it from below: a context whose list, or whose copy's actions, runs
// above it restores nothing. So a load never stacks more of the page's lists than it holds, and
// the copies older players stacked beside them go. Leans on the page's lists and the XML cursor.
#pragma once

#include <cstddef>
#include <vector>

#include "story/vylPageLists.h"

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
        vylPageLists::List story; // kStory only
    };

    // The cursor on the "Actions" element, where it ends.
    vylSavedContexts(qrXML& actions, const vylPageLists& lists);

    // One for each "Context" element, in document order (the bottom of the stack first).
    const std::vector<Context>& GetContexts() const { return contexts_; }
    // The copies the runner would make.
    std::size_t CountCopies() const { return copies_; }

private:
    std::vector<Context> contexts_;
    std::size_t copies_ = 0;
};
