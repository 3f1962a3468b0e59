// The tests' own actions and the journal they write.
#include "TestActions.h"

#include "core/qrXML.h"
#include "story/vylActLabel.h"
#include "story/vylActionRegistry.h"

namespace test {

// Actions that write what happens to them into one shared journal, as a verb and an id such as
// "start a", so a test can compare the exact order of calls. InstantAction just runs,
// BlockingAction holds the runner until its ticks run out or it is skipped, and HookAction calls a
// function the test stored under a name. RegisterTestActions makes them known to the registry and
// starts with an empty journal and no hooks.
std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}

bool InstantAction::Load(qrXML* cursor) {
    if (!cursor) return false;
    id = cursor->ReadString("id", "");
    return true;
}

bool InstantAction::Save(qrXML* cursor) {
    return cursor && cursor->WriteString("id", id);
}

void InstantAction::Execute() {
    Journal().push_back("run " + id);
}

bool BlockingAction::Load(qrXML* cursor) {
    if (!cursor) return false;
    id = cursor->ReadString("id", "");
    // Without the attribute the action lasts a single update.
    ticks = cursor->ReadInt("ticks", 1);
    return true;
}

bool BlockingAction::Save(qrXML* cursor) {
    return cursor && cursor->WriteString("id", id) && cursor->WriteInt("ticks", ticks);
}

bool BlockingAction::SaveState(qrXML* cursor) {
    return cursor && cursor->WriteInt("left", left);
}

void BlockingAction::Execute() {
    Journal().push_back("start " + id);
    left = ticks;
    SetDone(false);
}

void BlockingAction::Update(float) {
    Journal().push_back("tick " + id);
    // With ticks 3, `left` goes 2, 1, 0 and the third update ends the action; ticks of 0 or less
    // end it at the first.
    if (--left <= 0) SetDone(true);
}

void BlockingAction::Skip() {
    Journal().push_back("skip " + id);
    SetDone(true);
}

void BlockingAction::Resume() {
    Journal().push_back("resume " + id);
    // Counts the full ticks again, whatever was left before.
    left = ticks;
    SetDone(false);
}

bool HookAction::Load(qrXML* cursor) {
    if (!cursor) return false;
    hook = cursor->ReadString("hook", "");
    return true;
}

bool HookAction::Save(qrXML* cursor) {
    return cursor && cursor->WriteString("hook", hook);
}

void HookAction::Execute() {
    Journal().push_back("hook " + hook);
    const auto it = Hooks().find(hook);
    // A name without a hook is still in the journal and is otherwise passed over, unlike the
    // scripts' fire(), which fails the test.
    if (it != Hooks().end()) it->second();
}

std::map<std::string, std::function<void()>>& HookAction::Hooks() {
    static std::map<std::string, std::function<void()>> hooks;
    return hooks;
}

void RegisterTestActions() {
    vylActionRegistry* registry = vylActionRegistry::Instance();
    const qrColor colour;
    registry->RegisterAction<InstantAction>("Story", colour, false);
    registry->RegisterAction<BlockingAction>("Story", colour, false);
    registry->RegisterAction<HookAction>("Story", colour, false);
    registry->RegisterAction<RefusingAction>("Story", colour, true);
    registry->RegisterAction<vylActLabel>("Story", colour, false);
    // Both lists are static, so without this a test would find entries and hooks from the one
    // before.
    Journal().clear();
    HookAction::Hooks().clear();
}

} // namespace test
