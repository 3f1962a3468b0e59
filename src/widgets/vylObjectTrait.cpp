// Traits.
#include "widgets/vylObjectTrait.h"

#include "scene/qrObject.h"
#include "story/vylPlayMode.h"

// Supplies what traits share: an Update that reports unfinished, the play-mode query and a
// null-proof type test.
bool vylObjectTrait::Update(float, qrObject*) {
    return false;
}

bool vylObjectTrait::StoryPlays() {
    return vylPlayMode;
}

bool vylObjectTrait::IsOfType(const qrObject* object, const char* typeName) {
    return object && object->IsA(typeName);
}
