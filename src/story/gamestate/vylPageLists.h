// The action lists of one page as a saved game names them: the page's own list ("list" "page")
// and each of its threads by its place among them ("list" "thread", "thread" N, from 0), with
// the owner each is pushed under (the page's uid, the thread's). What the contexts of a save made
// on the page stand for; the runner runs only these, and copies a load makes. A name outlives
// the run that wrote it: a thread's uid may be drawn anew each run, its place may not. Leans on
// the page and its threads.
#pragma once

#include <cstddef>
#include <optional>
#include <unordered_map>
#include <vector>

class qrXML;
class vylActionList;
class vylPage;

class vylPageLists {
public:
    struct List {
        vylActionList* list = nullptr;
        int owner = 0;
    };

    // Null: no page, no list named.
    explicit vylPageLists(vylPage* page);

    // The list's name on the cursor's element; nothing for a list that is not the page's.
    void WriteName(const vylActionList& list, qrXML& cursor) const;
    // The place in All() of the list the cursor's element names; none when it names none of the
    // page's.
    std::optional<std::size_t> Named(const qrXML& cursor) const;
    // The page's own list first, then its threads in order; empty without a page.
    const std::vector<List>& All() const { return lists_; }

private:
    std::vector<List> lists_;
    // A list's place in lists_.
    std::unordered_map<const vylActionList*, std::size_t> places_;
};
