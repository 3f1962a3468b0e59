// The action "goto": the story moves to another page at once, named by its uid ("page-uid")
// or by a code (1 the next page of the chapter, 2 the first page of the next chapter, 3 the
// previous page). "page-name" is only the text an editor shows for the destination.
#pragma once

#include <cstdint>
#include <string>

#include "story/vylActionTexts.h"

class vylActGoto : public vylActionTexts<vylActGoto> {
public:
    static constexpr const char* kKey = "goto";
    static constexpr const char* kDisplayName = "Go to page";
    static constexpr const char* kDescription = "Move to another page";

    vylActGoto() : vylActionTexts(0) {}

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // "page-uid", then "page-name".
    void Sync(vylActionSerializer& s) override;
    // The page, or "Invalid destination" and the story goes on.
    void Execute() override;
    std::string GetCaption() const override;

    std::int32_t GetDestination() const { return destination_; }
    const std::string& GetDestinationText() const { return destinationText_; }

private:
    static void OnPageChosen(qrProperty* property, void* user);

    std::int32_t destination_ = 0;
    std::string destinationText_;
    std::int32_t choice_ = 0;
};
