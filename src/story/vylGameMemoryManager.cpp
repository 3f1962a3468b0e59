// The stack of game-memory scopes.
#include "story/vylGameMemoryManager.h"

#include <algorithm>
#include <utility>

#include "core/qrAssert.h"

// Sends every lookup, erasure and load to the front scope, so work done after PushScope touches
// only the copy and PopScope uncovers the earlier state. Reset creates the first scope, and the
// other methods keep at least one, which TopScope depends on. Lookups turn a scope's kCreated
// result into a notification.
vylGameMemoryManager::vylGameMemoryManager() {
    Reset();
}

vylGameMemoryManager::~vylGameMemoryManager() = default;

void vylGameMemoryManager::Reset() {
    // The old scopes go only after the new one stands: their variables' observers may look
    // variables up again while they are told.
    auto old = std::move(scopes_);
    // A moved-from list has no guaranteed content, so it is emptied explicitly.
    scopes_.clear();
    scopes_.push_front(std::make_unique<vylMemoryScope>());
    old.clear();
    NotifyAll(&qrObserver<vylGameMemoryManager>::OnMemoryReset);
}

vylMemoryScope* vylGameMemoryManager::TopScope() {
    QR_ASSERT(!scopes_.empty(), "the memory always has a scope");
    return scopes_.front().get();
}

void vylGameMemoryManager::Validate() const {
    QR_ASSERT(!scopes_.empty(), "the memory always has a scope");
    QR_ASSERT(std::none_of(scopes_.begin(), scopes_.end(), [](const auto& scope) { return !scope; }),
              "every scope exists");
}

void vylGameMemoryManager::PushScope() {
    // The copy holds new variables; pointers fetched before the push still refer to the scope
    // underneath.
    auto copy = std::make_unique<vylMemoryScope>(*TopScope());
    scopes_.push_front(std::move(copy));
}

void vylGameMemoryManager::PopScope() {
    if (scopes_.size() < 2) {
        TopScope()->Clear();
        return;
    }
    // Held until the function returns, so observers told of the destruction already find the scope
    // below on top.
    std::unique_ptr<vylMemoryScope> top = std::move(scopes_.front());
    scopes_.pop_front();
}

void vylGameMemoryManager::PopAllScopes() {
    while (scopes_.size() > 1)
        PopScope();
    TopScope()->Clear();
}

ASVariant* vylGameMemoryManager::GetVariable(const std::string& name, bool create) {
    ASVariant* variable = nullptr;
    // Null is possible even with create, when the scope's bound refuses the variable.
    if (TopScope()->GetVariable(name, &variable, create) == vylMemoryScope::kCreated)
        Notify(&qrObserver<vylGameMemoryManager>::OnVariableCreated, variable);
    return variable;
}

bool vylGameMemoryManager::EraseVariable(const std::string& name) {
    return TopScope()->EraseVariable(name);
}

ASVariant* vylGameMemoryManager::GetObjectVariable(int uid, const std::string& name, bool create) {
    ASVariant* variable = nullptr;
    if (TopScope()->GetObjectVariable(uid, name, &variable, create) == vylMemoryScope::kCreated)
        Notify(&qrObserver<vylGameMemoryManager>::OnVariableCreated, variable);
    return variable;
}

bool vylGameMemoryManager::EraseObjectVariable(int uid, const std::string& name, bool all) {
    return TopScope()->EraseObjectVariable(uid, name, all);
}

void vylGameMemoryManager::EraseObjectVariables() {
    TopScope()->ClearObjects();
}

bool vylGameMemoryManager::Load(qrXML* cursor) {
    // Observers hear of the reset while the scope is still empty, before anything is read. A null
    // cursor therefore still wipes the memory, and the result is false.
    Reset();
    return TopScope()->Read(cursor);
}
