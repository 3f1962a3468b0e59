// Stands in for an action this player cannot run yet: it is created by its key, keeps its
// "Action" element whole (every attribute and child, so a page or a saved game written again
// loses nothing) and, when played, logs that it cannot run and lets the story go on.
// vylActPendingAs<Info> gives it the key, display name and description of the action it
// stands for.
#pragma once

#include <memory>
#include <string>

#include "actions/vylAction.h"

class vylActPending : public vylAction {
public:
    // The message logged when it is played.
    static constexpr const char* kCannotRun = "This action cannot run in this version of the player yet";

    vylActPending();
    ~vylActPending() override;

    // A copy of the element. False without a cursor.
    bool Load(qrXML* cursor) override;
    // The kept attributes and children, "type" left as the list wrote it.
    bool Save(qrXML* cursor) override;
    void Execute() override;

private:
    std::unique_ptr<qrXML> element_;
};

template <class Info>
class vylActPendingAs : public vylActPending {
public:
    static constexpr const char* kKey = Info::kKey;
    static constexpr const char* kDisplayName = Info::kDisplayName;
    static constexpr const char* kDescription = Info::kDescription;

    std::string GetKey() const override { return kKey; }
    std::string GetDescription() const override { return kDescription; }
    std::string GetDisplayName() const override { return kDisplayName; }
};
