// Flat asset choices from the catalog.
#include "story/editing/vylPropDynamicAssetProvider.h"

#include <vector>

#include "assets/qrAssetManager.h"

// Rebuilds the flat list from scratch: "(None)" with an empty value first, then one entry per
// catalog name of assetType_.
void vylPropDynamicAssetProvider::Populate() {
    ClearChoices();
    AddChoice("(None)", "");
    std::vector<std::string> names;
    qrAssetManager::Instance()->ListNamesOfType(assetType_, names);
    for (const std::string& name : names)
        AddChoice(name, name);
}
