// Creates story actions by key (the "type" of an "Action" element) and records, for each
// action, its category, editor colour, display name and description. A process-wide
// singleton, empty when it is made (the story application registers the actions); action classes are
// registered with RegisterAction<T> using their class-wide kKey, kDisplayName and kDescription.
#pragma once

#include <list>
#include <map>
#include <string>

#include "core/qrColor.h"
#include "story/vylAction.h"
#include "story/vylRegistry.h"

struct vylActionInfo {
    std::string displayName;
    qrColor colour{0.0f, 0.0f, 0.0f, 1.0f};
    std::string description;
};

class vylActionRegistry : public vylRegistry<vylActionRegistry, vylAction> {
public:
    // A key already known keeps its first creator; a hidden action is listed in no category.
    template <class T>
    void RegisterAction(const std::string& category, const qrColor& colour, bool hidden) {
        const std::string key = T::kKey;
        RegisterType<T>(key);
        if (!hidden) categories_[category].push_back(key);
        info_[key] = vylActionInfo{T::kDisplayName, colour, T::kDescription};
    }

    const std::map<std::string, std::list<std::string>>& GetCategories() const { return categories_; }
    // Null for a key without an entry.
    const vylActionInfo* FindInfo(const std::string& key) const;

private:
    friend class qrSingleton<vylActionRegistry>;
    vylActionRegistry();
    ~vylActionRegistry();

    std::map<std::string, std::list<std::string>> categories_;
    std::map<std::string, vylActionInfo> info_;
};
