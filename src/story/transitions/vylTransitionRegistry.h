// The page transitions a page can name: a create-by-key registry of the 23 transitions, in a
// fixed order, and the display names the editor lists (ordered by display name) with the key
// each stands for. Filled on first use; the transition renderer destroys it with itself.
#pragma once

#include <map>
#include <string>

#include "story/transitions/vylPageTransition.h"
#include "story/vylRegistry.h"

class vylTransitionRegistry : public vylRegistry<vylTransitionRegistry, vylPageTransition> {
public:
    // Display name -> key, ordered by display name.
    const std::map<std::string, std::string>& GetDisplayNames() const { return displayNames_; }
    // Those of the instance (made if need be): the source of the page transition settings'
    // choice list, which the story application installs.
    static const std::map<std::string, std::string>& InstanceDisplayNames();

private:
    friend class qrSingleton<vylTransitionRegistry>;
    vylTransitionRegistry();
    ~vylTransitionRegistry();
    // The creator under the key unless the key is empty or taken; the display name either way.
    void Add(const std::string& key, const std::string& displayName, Creator creator);
    template <class Transition>
    void Add() {
        Add(Transition::kTypeKey, Transition::kDisplayName, &Table::CreateDefault<Transition>);
    }

    std::map<std::string, std::string> displayNames_;
};
