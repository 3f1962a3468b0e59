// Story log entries.
#include "story/vylStoryLogEntry.h"

#include "core/StringUtils.h"

// The constructor goes through both setters, so both texts are trimmed on every way in, and a name
// of blanks alone counts as narration in Format.
vylStoryLogEntry::vylStoryLogEntry(const std::string& name, const std::string& phrase) {
    SetName(name);
    SetPhrase(phrase);
}

void vylStoryLogEntry::SetName(const std::string& name) {
    name_ = Trim(name);
}

void vylStoryLogEntry::SetPhrase(const std::string& phrase) {
    phrase_ = Trim(phrase);
}

std::string vylStoryLogEntry::Format(const std::string& separator) const {
    return name_.empty() ? phrase_ : name_ + separator + phrase_;
}
