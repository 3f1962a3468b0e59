// The registration of traits: each trait key gets its creator in the modifier factory (through
// which objects read their "Traits"), and the catalogue records the trait's display name,
// category and the type of object it suits, for the editor's trait picker. A key the factory
// already holds (a built-in modifier's or an earlier trait's) is refused and changes nothing.
#pragma once

#include <map>
#include <string>

#include "scene/modifiers/qrObjectModifierFactory.h"

struct vylTraitInfo {
    std::string typeKey;
    std::string attachTo;
};

class vylTraitRegistry {
public:
    using Creator = qrObjectModifierFactory::Creator;

    // False for an empty key or one the modifier factory already holds.
    static bool RegisterTrait(const std::string& displayName, const std::string& typeKey,
                              const std::string& category, const std::string& attachToType, Creator creator);

    // Display name -> key and attach-to type; a later registration under a name replaces it.
    static const std::map<std::string, vylTraitInfo>& GetTraits() { return Traits(); }
    // Category -> (key -> display name); traits registered without a category are not listed.
    static const std::map<std::string, std::map<std::string, std::string>>& GetCategories() {
        return Categories();
    }

private:
    static std::map<std::string, vylTraitInfo>& Traits();
    static std::map<std::string, std::map<std::string, std::string>>& Categories();
};

// The animated traits: once, by the story application's base.
void RegisterTransformTraits();
// The story agents, the story log, the waiting indicator and the saved-game traits: once, by
// the story application, after the animated ones.
void RegisterStoryTraits();
