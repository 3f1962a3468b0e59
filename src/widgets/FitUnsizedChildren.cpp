// Children without a size fill their parent.
#include "widgets/FitUnsizedChildren.h"

#include <vector>

#include "core/qrDimension.h"
#include "scene/qrObject.h"

void FitUnsizedChildren(qrObject* object) {
    if (!object) return;
    // A copy: resolving a child's layout may make its parent lay its children out again.
    const std::vector<qrObject*> children = object->GetChildren();
    for (qrObject* child : children)
        if (child->IsSizeUnset() && !child->HasRelativeSize()) child->SetRelativeSize(qrDimension("100%"));
}
