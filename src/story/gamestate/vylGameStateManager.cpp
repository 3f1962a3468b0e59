// Saving and loading through the installed provider.
#include "story/gamestate/vylGameStateManager.h"

// Puts the page's rule in front of the provider and reports results to observers. A save or load
// passes three gates in order, provider present, page allows, provider succeeds, and only then is
// Notify called.
vylGameStateManager::vylGameStateManager() = default;

vylGameStateManager::~vylGameStateManager() = default;

void vylGameStateManager::SetProvider(std::unique_ptr<vylGameStateProvider> provider) {
    // The old provider is destroyed here, so pointers taken from GetProvider before this call
    // dangle.
    provider_ = std::move(provider);
}

bool vylGameStateManager::Forbidden(Operation operation) const {
    return pageGuard_ && pageGuard_(operation);
}

bool vylGameStateManager::SaveState(int slot, const std::string& title) {
    if (!provider_ || Forbidden(Operation::kSave)) return false;
    if (!provider_->Save(slot, title)) return false;
    Notify(&qrObserver<vylGameStateManager>::OnStateSaved, slot);
    return true;
}

bool vylGameStateManager::LoadState(int slot) {
    if (!provider_ || Forbidden(Operation::kLoad)) return false;
    if (!provider_->Load(slot)) return false;
    Notify(&qrObserver<vylGameStateManager>::OnStateLoaded, slot);
    return true;
}
