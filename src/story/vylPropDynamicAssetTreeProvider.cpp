// Asset-tree choices. The folder tree of the catalog comes with the editing aids' providers.
#include "story/vylPropDynamicAssetTreeProvider.h"

void vylPropDynamicAssetTreeProvider::Populate() {
    ClearChoices();
    MutableTree().clear();
}
