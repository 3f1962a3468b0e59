// Shared part of the hardware resources: the one-time destroyed announcement.
#include "render/qrHardwareResource.h"

void qrHardwareResource::NotifyDestroyed() {
    if (destroyNotified_) return;
    destroyNotified_ = true;
    Notify(&qrObserver<qrHardwareResource>::OnResourceDestroyed, this);
}
