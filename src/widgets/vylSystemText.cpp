// The story's system-font text.
#include "widgets/vylSystemText.h"

vylSystemText::vylSystemText() = default;

void vylSystemText::Update(float dt) {
    RefreshIfDirty();
    qrSystemText::Update(dt);
}
