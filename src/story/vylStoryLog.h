// Every paragraph shown while the story played, grouped by the page it was shown on, so the
// reader can look back. The dialogue action adds to it, the story-log trait observes it, and
// saved games store it as "Page" elements (ascending uid) holding "Paragraph" elements.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>

#include "core/qrObservable.h"
#include "story/vylStoryLogEntry.h"

class qrXML;
class vylStoryLog;

template <>
class qrObserver<vylStoryLog> {
public:
    virtual ~qrObserver() = default;
    virtual void OnParagraphAdded(const vylStoryLogEntry& entry) { (void)entry; }
};

class vylStoryLog : public qrObservable<vylStoryLog> {
public:
    using Entries = std::list<vylStoryLogEntry>;

    vylStoryLog() = default;
    ~vylStoryLog() = default;
    vylStoryLog(const vylStoryLog&) = delete;
    vylStoryLog& operator=(const vylStoryLog&) = delete;

    // Appends to the page's list (made when new), then tells every observer.
    void AddParagraph(int pageUid, const std::string& name, const std::string& phrase);
    // Null for a page never logged; valid until the log is cleared or loaded.
    const Entries* FindPage(int pageUid) const;
    // Nobody is told.
    void Clear() {
        pages_.clear();
        ++revision_;
    }
    const std::map<int, Entries>& GetPages() const { return pages_; }

    // Children of the cursor's element. False only for a null cursor (the log is unchanged).
    bool Save(qrXML* cursor) const;
    // Replaces the log by what Save wrote; nobody is told. False only for a null cursor.
    bool Load(qrXML* cursor);
    // Changes with every change of the log, told or not: an observer that shows the log sees
    // from it that a cleared or loaded log no longer matches what it shows.
    std::uint64_t GetRevision() const { return revision_; }

private:
    std::map<int, Entries> pages_;
    std::uint64_t revision_ = 0;
};
