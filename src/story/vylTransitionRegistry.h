// The page transitions a page can name: their keys and the display names the editor lists,
// ordered by display name. The transitions themselves, and the creators that make them by
// key, come with the page-transition framework; until it registers them the list is empty.
#pragma once

#include <map>
#include <string>

class vylTransitionRegistry {
public:
    static vylTransitionRegistry* Instance();
    static void Destroy();

    // Display name -> key, ordered by display name.
    const std::map<std::string, std::string>& GetDisplayNames() const { return displayNames_; }
    void RegisterDisplayName(const std::string& key, const std::string& displayName) {
        displayNames_[displayName] = key;
    }

private:
    vylTransitionRegistry() = default;

    std::map<std::string, std::string> displayNames_;
};
