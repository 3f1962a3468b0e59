// Asset-tree choices from the catalog.
#include "story/vylPropDynamicAssetTreeProvider.h"

#include <vector>

#include "assets/qrAssetManager.h"

// Rebuilds the choices from the catalog, clearing the tree too, because AppendTreeChoices copies
// all of it and old entries would come back.
void vylPropDynamicAssetTreeProvider::Populate() {
    ClearChoices();
    MutableTree().clear();
    std::vector<std::string> names;
    qrAssetManager::Instance()->ListNamesOfType(assetType_, names);
    AddChoice("(None)", assetType_ == "Texture" ? "null" : "");
    AppendFolders(assetType_, names, "", "");
    AppendTreeChoices();
}
