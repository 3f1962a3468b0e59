// Announces changes of the current scene's content.
#pragma once

#include "core/qrNotifier.h"

class qrObject;
class vylSceneNotifier;

template <>
class qrObserver<vylSceneNotifier> {
public:
    virtual ~qrObserver() = default;
    virtual void OnSceneChanged(int code, qrObject* object) {
        (void)code;
        (void)object;
    }
};

class vylSceneNotifier : public qrNotifier<vylSceneNotifier> {
public:
    enum Code {
        kStageCleared = 1, // cleared for rebuilding (object null)
        kStageBuilt = 2,   // built (object null)
        kObjectAdded = 5,  // object null
        kObjectRemoved = 6 // the object, or null
    };
};
