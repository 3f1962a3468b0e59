// Announces video player state changes to video images and story actions.
#pragma once

#include "core/qrNotifier.h"

// Carries video player events to observers, passing the player concerned as a pointer. Each slot
// has an empty default body, so a listener overrides just those it needs; Notify on the singleton
// calls the chosen slot.
class qrVideoPlayer;
class qrVideoNotifier;

template <>
class qrObserver<qrVideoNotifier> {
public:
    virtual ~qrObserver() = default;
    virtual void OnVideoClosed(qrVideoPlayer* player) { (void)player; }
    virtual void OnVideoStarted(qrVideoPlayer* player) { (void)player; }
    virtual void OnVideoStopped(qrVideoPlayer* player) { (void)player; }
    virtual void OnVideoTextureChanged(qrVideoPlayer* player) { (void)player; }
    virtual void OnVideoFinished(qrVideoPlayer* player) { (void)player; }
};

class qrVideoNotifier : public qrNotifier<qrVideoNotifier> {};
