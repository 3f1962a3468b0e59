// Chapters.
#include "story/vylChapter.h"

#include "story/vylPage.h"

// Owns its pages in a linked list and finds them and their neighbours by walking it from the
// front, so lookups are linear.
vylChapter::vylChapter(std::string name) : name_(std::move(name)) {}

// The lifetime ends in the body, before the destruction of the list deletes the pages.
vylChapter::~vylChapter() {
    lifetime_.End();
}

// The list deletes the page later, so it must come from new and be owned by nothing else.
bool vylChapter::AddPage(vylPage* page, bool atFront) {
    if (!page) return false;
    page->SetChapter(this);
    if (atFront)
        pages_.emplace_front(page);
    else
        pages_.emplace_back(page);
    return true;
}

vylPage* vylChapter::GetPage(unsigned index) const {
    if (index >= pages_.size()) return nullptr;
    auto it = pages_.begin();
    std::advance(it, index);
    return it->get();
}

int vylChapter::IndexOfPage(const vylPage* page) const {
    int index = 0;
    for (const auto& candidate : pages_) {
        if (candidate.get() == page) return index;
        ++index;
    }
    return -1;
}

vylPage* vylChapter::GetNextPage(const vylPage* page) const {
    if (pages_.empty()) return nullptr;
    if (!page) return pages_.front().get();
    for (auto it = pages_.begin(); it != pages_.end(); ++it) {
        if (it->get() != page) continue;
        ++it;
        return it == pages_.end() ? nullptr : it->get();
    }
    return nullptr;
}

vylPage* vylChapter::GetPreviousPage(const vylPage* page) const {
    if (pages_.empty()) return nullptr;
    if (!page) return pages_.front().get();
    // Trails one page behind: in A, B, C it is B when C is found, and still null when A is.
    vylPage* previous = nullptr;
    for (const auto& candidate : pages_) {
        if (candidate.get() == page) return previous;
        previous = candidate.get();
    }
    return nullptr;
}
