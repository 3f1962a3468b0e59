// The crossfade's drawing.
#include "story/transitions/vylPTCrossFade.h"

#include "scene/objects/qrImage.h"

// Blends the captured page by progress alone: 0.25 gives opacity 0.75, and without a captured page
// nothing is drawn.
vylPTCrossFade::vylPTCrossFade() : vylImageTransition(kBothPagesAtStart | kLiveSceneUnder) {}

void vylPTCrossFade::Render() {
    qrImage* first = GetFirstImage();
    if (!first) return;
    first->SetOpacity(1.0f - GetProgress());
    first->Render();
}
