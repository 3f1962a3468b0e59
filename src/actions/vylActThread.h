// The action "thread": plays a named thread of the current page; its actions run next, from
// the following frame, and the calling list goes on after this action when the thread ends.
#pragma once

#include <string>

#include "story/vylActionTexts.h"

class vylActThread : public vylActionTexts<vylActThread> {
public:
    static constexpr const char* kKey = "thread";
    static constexpr const char* kDisplayName = "Play thread";
    static constexpr const char* kDescription = "Play a story thread";

    vylActThread() : vylActionTexts(0) {}

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // "thread".
    void Sync(vylActionSerializer& s) override;
    // Nothing without a current page; "Thread not found" when the page has no such thread.
    void Execute() override;
    std::string GetCaption() const override;

    const std::string& GetThreadName() const { return thread_; }

private:
    std::string thread_;
};
