// Naming a page's action lists in a saved game, and finding them by name.
#include "story/gamestate/vylPageLists.h"

#include <string>

#include "core/qrXML.h"
#include "story/vylPage.h"
#include "story/vylPageThread.h"

namespace {

// Gives each action list of a page a name that can be stored, and turns the name back into a
// place. The constructor puts the page's own list at place 0 and the threads after it; WriteName
// and Named both rely on that order.
constexpr const char* kList = "list";
constexpr const char* kThread = "thread";
constexpr const char* kPageList = "page";

} // namespace

vylPageLists::vylPageLists(vylPage* page) {
    if (!page) return;
    lists_.reserve(1 + page->GetThreads().size());
    lists_.push_back(List{&page->GetActionList(), page->GetUID()});
    for (const auto& thread : page->GetThreads())
        lists_.push_back(List{thread.get(), thread->GetUID()});
    places_.reserve(lists_.size());
    for (std::size_t i = 0; i < lists_.size(); ++i)
        places_.emplace(lists_[i].list, i);
}

void vylPageLists::WriteName(const vylActionList& list, qrXML& cursor) const {
    const auto place = places_.find(&list);
    if (place == places_.end()) return;
    if (place->second == 0) {
        cursor.WriteString(kList, kPageList);
        return;
    }
    cursor.WriteString(kList, kThread);
    // Threads are numbered from 0 but sit one place later in lists_: place 3 is written as thread
    // 2, and Named adds the 1 back.
    cursor.WriteInt(kThread, static_cast<int>(place->second - 1));
}

std::optional<std::size_t> vylPageLists::Named(const qrXML& cursor) const {
    const std::string kind = cursor.ReadString(kList, "");
    if (kind == kPageList) return lists_.empty() ? std::nullopt : std::optional<std::size_t>(0);
    if (kind != kThread) return std::nullopt;
    const int thread = cursor.ReadInt(kThread, -1);
    // With three lists only threads 0 and 1 exist; 2 would be place 3 and is refused. A missing
    // number reads as -1 and is refused too.
    if (thread < 0 || static_cast<std::size_t>(thread) + 1 >= lists_.size()) return std::nullopt;
    return static_cast<std::size_t>(thread) + 1;
}
