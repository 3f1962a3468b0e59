// Display-mode switches of the bare host application.
#include "host/HostApplication.h"

#include "assets/qrAssetManager.h"
#include "core/qrDebug.h"
#include "render/qrDirectXDevice.h"

// The application stays suspended during the whole switch, so each way out has to lift that again.
bool HostApplication::SwitchDisplayMode(bool fullscreen, int width, int height) {
    SetSuspended(true);
    qrDebug* log = qrDebug::Instance();
    log->Log("-------------------------------");
    log->Log(fullscreen ? "Switching to fullscreen mode" : "Switching to windowed mode");
    qrDirectXDevice* device = qrDirectXDevice::Instance();
    if (!device->Reset(fullscreen, static_cast<unsigned>(width), static_cast<unsigned>(height))) {
        // A failed reset leaves before any reload, and the caller learns of it only by the false.
        SetSuspended(false);
        return false;
    }
    qrAssetManager::Instance()->ReloadAll();
    // The hook is optional. It runs after the assets are reloaded and before OnDeviceReset.
    if (Hooks().restoreVideosAfterReset) Hooks().restoreVideosAfterReset();
    OnDeviceReset(device->GetDevice());
    SetSuspended(false);
    return true;
}
