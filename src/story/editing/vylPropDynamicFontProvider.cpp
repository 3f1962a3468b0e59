// Font choices from the catalog and the installed faces.
#include "story/editing/vylPropDynamicFontProvider.h"

#include <vector>

#include "assets/qrAssetManager.h"
#include "text/qrSystemFontList.h"

// Gathers the font choices and classes a chosen one by asking the catalog again. System faces are
// put into the tree only, so AppendTreeChoices has to run last or they would not be offered.
void vylPropDynamicFontProvider::Populate() {
    ClearChoices();
    MutableTree().clear();
    std::vector<std::string> names;
    qrAssetManager::Instance()->ListNamesOfType("Font", names);
    SortUnique(names);
    AddChoice("(Default)", "");
    AppendFolders("Font", names, "Assets\\", "Assets\\");
    for (const std::string& face : GetSystemFontList())
        MutableTree().emplace_back("System\\", face);
    AppendTreeChoices();
}

// Only the catalog is asked: a name it lacks gives "SystemText", whether or not such a face is
// installed.
std::string vylPropDynamicFontProvider::ValueText(const std::string& choice) const {
    return qrAssetManager::Instance()->HasEntry("Font", choice, qrAssetManager::kAnyCatalog) ? "Text"
                                                                                             : "SystemText";
}
