// Where saved games are kept: the host installs its save-file provider in the saved-game
// manager. Slots are numbered; each occupied slot has a summary record owned by the provider.
#pragma once

#include <string>

class vylGameStateInfo;

class vylGameStateProvider {
public:
    virtual ~vylGameStateProvider() = default;
    virtual bool HasState(int slot) = 0;
    // Null for an empty slot.
    virtual vylGameStateInfo* GetStateInfo(int slot) = 0;
    // Writes the current game into the slot; true when written.
    virtual bool Save(int slot, const std::string& title) = 0;
    // Restores the game of the slot; true when restored.
    virtual bool Load(int slot) = 0;
    // Whether Load would restore the slot now, asked without changing anything (a load that is
    // queued answers with it).
    virtual bool CanLoad(int slot) { return HasState(slot); }
};
