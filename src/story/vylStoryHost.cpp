// The running story host, asked of the engine's current application.
#include "story/vylStoryHost.h"

#include "app/qrApplication.h"

vylStoryHost* vylStoryHost::GetCurrent() {
    return dynamic_cast<vylStoryHost*>(qrApplication::GetCurrent());
}
