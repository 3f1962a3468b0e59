// The action "thread": plays a named thread of the current page; its actions run next, from
// the following frame, and the calling list goes on after this action when the thread ends.
#pragma once

#include <string>

#include "story/vylAction.h"

class vylActThread : public vylAction {
public:
    static constexpr const char* kKey = "thread";
    static constexpr const char* kDisplayName = "Play thread";
    static constexpr const char* kDescription = "Play a story thread";

    vylActThread() : vylAction(0) {}

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    bool Load(qrXML* cursor) override;
    bool Save(qrXML* cursor) override;
    // Nothing without a current page; "Thread not found" when the page has no such thread.
    void Execute() override;
    std::string GetKey() const override { return kKey; }
    std::string GetDescription() const override { return kDescription; }
    std::string GetDisplayName() const override { return kDisplayName; }
    std::string GetCaption() const override;

    const std::string& GetThreadName() const { return thread_; }

private:
    std::string thread_;
};
