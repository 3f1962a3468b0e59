// Actions of the tests' own, registered under keys no real action uses, and a journal of what
// the runner asked of them.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "story/vylAction.h"
#include "story/vylActionTexts.h"

namespace test {

// Every call the runner makes, as "<call> <id>".
std::vector<std::string>& Journal();

// Runs at once: "t-instant", attribute "id".
class InstantAction : public vylActionTexts<InstantAction> {
public:
    static constexpr const char* kKey = "t-instant";
    static constexpr const char* kDisplayName = "Instant";
    static constexpr const char* kDescription = "Completes at once";
    bool Load(qrXML* cursor) override;
    bool Save(qrXML* cursor) override;
    void Execute() override;
    std::string id;
};

// Blocks for "ticks" updates (a skip ends it): "t-block", attributes "id" and "ticks".
class BlockingAction : public vylActionTexts<BlockingAction> {
public:
    static constexpr const char* kKey = "t-block";
    static constexpr const char* kDisplayName = "Blocking";
    static constexpr const char* kDescription = "Waits some updates";
    BlockingAction() : vylActionTexts(1) {}
    bool Load(qrXML* cursor) override;
    bool Save(qrXML* cursor) override;
    bool SaveState(qrXML* cursor) override;
    void Execute() override;
    void Update(float dt) override;
    void Skip() override;
    void Resume() override;
    std::string id;
    int ticks = 1;
    int left = 0;
};

// Runs the hook registered under its "hook" name when executed: "t-hook".
class HookAction : public vylActionTexts<HookAction> {
public:
    static constexpr const char* kKey = "t-hook";
    static constexpr const char* kDisplayName = "Hook";
    static constexpr const char* kDescription = "Calls back into the test";
    bool Load(qrXML* cursor) override;
    bool Save(qrXML* cursor) override;
    void Execute() override;
    static std::map<std::string, std::function<void()>>& Hooks();
    std::string hook;
};

// Refuses every element: "t-refuse".
class RefusingAction : public InstantAction {
public:
    static constexpr const char* kKey = "t-refuse";
    bool Load(qrXML*) override { return false; }
    std::string GetKey() const override { return kKey; }
};

// Registers the test actions and "label"; clears journal and hooks.
void RegisterTestActions();

} // namespace test
