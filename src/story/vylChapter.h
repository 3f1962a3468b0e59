// A named run of pages in story order. The closed flag is the editor's; play ignores it.
#pragma once

#include <list>

#include "core/qrLifetime.h"
#include <memory>
#include <string>

class vylPage;

class vylChapter {
public:
    using Pages = std::list<std::unique_ptr<vylPage>>;

    explicit vylChapter(std::string name);
    virtual ~vylChapter();
    vylChapter(const vylChapter&) = delete;
    vylChapter& operator=(const vylChapter&) = delete;
    // What weak references watch: script handles hold it without owning it.
    const qrLifetime& GetLifetime() const { return lifetime_; }

    std::string GetName() const { return name_; }
    bool IsClosed() const { return closed_; }
    void SetClosed(bool closed) { closed_ = closed; }

    // The chapter takes the page, last or first. False for null.
    bool AddPage(vylPage* page, bool atFront);
    vylPage* GetPage(unsigned index) const;
    unsigned GetPageCount() const { return static_cast<unsigned>(pages_.size()); }
    const Pages& GetPages() const { return pages_; }
    // -1 when the page is not in the chapter.
    int IndexOfPage(const vylPage* page) const;
    // The first page for null; null after the last, for a page not here or an empty chapter.
    vylPage* GetNextPage(const vylPage* page) const;
    // The first page for null; null before the first, for a page not here or an empty chapter.
    vylPage* GetPreviousPage(const vylPage* page) const;

private:
    qrLifetime lifetime_;
    std::string name_;
    Pages pages_;
    bool closed_ = false;
};
