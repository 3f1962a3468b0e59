// The registration of traits: each trait key gets its creator in the modifier factory (through
// which objects read their "Traits"), and the catalogue records the trait's display name,
// category and the type of object it suits, for the editor's trait picker. A key the factory
// already holds (a built-in modifier's or an earlier trait's) is refused and changes nothing.
// The registry itself creates traits only: by the keys it registered, with their first creators.
// Nothing destroys it while the program runs; the modifier factory is made again with each
// engine, and the traits registered again then.
#pragma once

#include <map>
#include <string>

#include "scene/modifiers/qrObjectModifier.h"
#include "story/vylRegistry.h"

struct vylTraitInfo {
    std::string typeKey;
    std::string attachTo;
};

class vylTraitRegistry : public vylRegistry<vylTraitRegistry, qrObjectModifier> {
public:
    // False for an empty key or one the modifier factory already holds.
    bool RegisterTrait(const std::string& displayName, const std::string& typeKey,
                       const std::string& category, const std::string& attachToType, Creator creator);

    // Display name -> key and attach-to type; a later registration under a name replaces it.
    const std::map<std::string, vylTraitInfo>& GetTraits() const { return traits_; }
    // Category -> (key -> display name); traits registered without a category are not listed.
    const std::map<std::string, std::map<std::string, std::string>>& GetCategories() const {
        return categories_;
    }

private:
    friend class qrSingleton<vylTraitRegistry>;
    vylTraitRegistry() = default;

    std::map<std::string, vylTraitInfo> traits_;
    std::map<std::string, std::map<std::string, std::string>> categories_;
};

// The animated traits: once, by the story application's base.
void RegisterTransformTraits();
// The story agents, the story log, the waiting indicator and the saved-game traits: once, by
// the story application, after the animated ones.
void RegisterStoryTraits();
