// Announces edits made through property sheets and the unloading of a scene. Editors listen;
// the player registers no observer.
#pragma once

#include "core/qrNotifier.h"

class qrPropertyOwner;
class vylPropertyChangeNotifier;

template <>
class qrObserver<vylPropertyChangeNotifier> {
public:
    virtual ~qrObserver() = default;
    // the edited action or action event
    virtual void OnPropertyChanged(qrPropertyOwner* edited) { (void)edited; }
    virtual void OnSceneUnloaded() {}
    virtual void OnBackgroundChanged() {}
};

class vylPropertyChangeNotifier : public qrNotifier<vylPropertyChangeNotifier> {};
