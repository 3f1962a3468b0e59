// One paragraph of the story log: who spoke (empty for narration) and what was said, both
// kept without leading and trailing blanks, tabs and line breaks.
#pragma once

#include <string>

class vylStoryLogEntry {
public:
    vylStoryLogEntry(const std::string& name, const std::string& phrase);

    void SetName(const std::string& name);
    void SetPhrase(const std::string& phrase);
    const std::string& GetName() const { return name_; }
    const std::string& GetPhrase() const { return phrase_; }
    // name + separator + phrase; the phrase alone for narration.
    std::string Format(const std::string& separator) const;

private:
    std::string name_;
    std::string phrase_;
};
