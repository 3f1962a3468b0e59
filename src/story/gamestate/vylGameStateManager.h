// The one entry point for saving and loading the reader's progress. It refuses when the
// current page forbids it, hands the work to the installed provider and tells its observers
// when a save or a load succeeded. Where and how games are stored is the provider's business.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/qrObservable.h"
#include "story/gamestate/vylGameStateProvider.h"

class vylGameStateManager;

template <>
class qrObserver<vylGameStateManager> {
public:
    virtual ~qrObserver() = default;
    virtual void OnStateSaved(int slot) { (void)slot; }
    virtual void OnStateLoaded(int slot) { (void)slot; }
};

class vylGameStateManager : public qrObservable<vylGameStateManager> {
public:
    enum class Operation { kSave, kLoad };
    // True when the current page forbids the operation. The story application installs the
    // rule that reads its current page's flags; without a rule (no page) nothing is forbidden.
    using PageGuard = std::function<bool(Operation)>;

    vylGameStateManager();
    virtual ~vylGameStateManager();
    vylGameStateManager(const vylGameStateManager&) = delete;
    vylGameStateManager& operator=(const vylGameStateManager&) = delete;

    // Replaces (and deletes) the provider held so far; null leaves no storage.
    void SetProvider(std::unique_ptr<vylGameStateProvider> provider);
    vylGameStateProvider* GetProvider() const { return provider_.get(); }
    void SetPageGuard(PageGuard guard) { pageGuard_ = std::move(guard); }

    // False without a provider, on a page that forbids it, or when the provider fails;
    // observers are told only of a success.
    bool SaveState(int slot, const std::string& title);
    bool LoadState(int slot);

private:
    bool Forbidden(Operation operation) const;

    std::unique_ptr<vylGameStateProvider> provider_;
    PageGuard pageGuard_;
};
