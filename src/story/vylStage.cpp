// The running stage, asked of the engine's current application.
#include "story/vylStage.h"

#include "app/qrApplication.h"

vylStage* vylStage::GetCurrent() {
    return dynamic_cast<vylStage*>(qrApplication::GetCurrent());
}
