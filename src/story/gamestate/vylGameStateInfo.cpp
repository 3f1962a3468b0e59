// Saved-game summaries.
#include "story/gamestate/vylGameStateInfo.h"

#include "core/qrXML.h"

// Copies saved-game summaries and keeps each one's index document as text. SetDocument prints the
// element and draws a new serial; GetDocument parses that text afresh on each call, so the caller
// owns an independent cursor. Both copy operations go through Assign.
vylGameStateInfo::vylGameStateInfo() = default;

vylGameStateInfo::vylGameStateInfo(const vylGameStateInfo& other) {
    Assign(other);
}

vylGameStateInfo& vylGameStateInfo::operator=(const vylGameStateInfo& other) {
    Assign(other);
    return *this;
}

vylGameStateInfo::vylGameStateInfo(vylGameStateInfo&& other) noexcept = default;
vylGameStateInfo& vylGameStateInfo::operator=(vylGameStateInfo&& other) noexcept = default;
vylGameStateInfo::~vylGameStateInfo() = default;

// Written out by hand, so a new member must be added here or copies lose it. The serial goes along
// because the copy holds the same document.
void vylGameStateInfo::Assign(const vylGameStateInfo& other) {
    if (this == &other) return;
    title = other.title;
    description = other.description;
    thumbnail = other.thumbnail;
    filePath = other.filePath;
    storyUid = other.storyUid;
    slot = other.slot;
    stamp = other.stamp;
    document_ = other.document_;
    serial_ = other.serial_;
}

void vylGameStateInfo::SetDocument(const qrXML* document) {
    // Shared by all summaries: the first document set gets 1, and 0 means none was ever set.
    // Setting null draws a number too.
    static std::uint64_t documents = 0;
    document_ = document ? document->ElementToString() : std::string();
    serial_ = ++documents;
}

std::unique_ptr<qrXML> vylGameStateInfo::GetDocument() const {
    if (document_.empty()) return nullptr;
    auto document = std::make_unique<qrXML>();
    // The text was printed from a document that was parsed, or checked to be read back.
    return document->Parse(document_) ? std::move(document) : nullptr;
}
