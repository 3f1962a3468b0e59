// Saved-game summaries.
#include "story/vylGameStateInfo.h"

#include "core/qrXML.h"

// Makes summaries copyable although each owns its document through a unique_ptr: both copy
// operations go through Assign, which clones the document, while moves hand the pointer over.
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

void vylGameStateInfo::Assign(const vylGameStateInfo& other) {
    // Without this, SetDocument would delete the document and then copy from the deleted one.
    if (this == &other) return;
    title = other.title;
    description = other.description;
    thumbnail = other.thumbnail;
    filePath = other.filePath;
    storyUid = other.storyUid;
    slot = other.slot;
    stamp = other.stamp;
    SetDocument(other.document_.get());
}

void vylGameStateInfo::SetDocument(const qrXML* document) {
    document_.reset();
    if (document) document_ = std::make_unique<qrXML>(*document);
}

void vylGameStateInfo::TakeDocument(std::unique_ptr<qrXML> document) {
    // Replaces and deletes any document held before.
    document_ = std::move(document);
}
