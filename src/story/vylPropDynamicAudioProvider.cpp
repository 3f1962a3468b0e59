// Audio choices, filtered by the class of each catalog entry's meta information.
#include "story/vylPropDynamicAudioProvider.h"

#include <algorithm>
#include <vector>

#include "assets/qrAssetManager.h"

namespace {

// The class bit of an audio class name; 0 for any other class.
int ClassBitOf(const std::string& className) {
    if (className == "effect") return vylPropDynamicAudioProvider::kEffect;
    if (className == "bgm") return vylPropDynamicAudioProvider::kMusic;
    if (className == "vocal") return vylPropDynamicAudioProvider::kVoice;
    return 0;
}

} // namespace

void vylPropDynamicAudioProvider::Populate() {
    ClearChoices();
    MutableTree().clear();
    const qrAssetManager* assets = qrAssetManager::Instance();
    std::vector<std::string> names;
    assets->ListNamesOfType("Audio", names);
    SortUnique(names);
    AddChoice("(None)", "");
    if (classMask_ != 0) {
        names.erase(std::remove_if(
                        names.begin(), names.end(),
                        [&](const std::string& name) {
                            const int bit = ClassBitOf(
                                assets->GetEntry("Audio", name, qrAssetManager::kAnyCatalog).meta.className);
                            return bit != 0 && (bit & classMask_) == 0;
                        }),
                    names.end());
    }
    AppendFolders("Audio", names, "", "");
    AppendTreeChoices();
}
