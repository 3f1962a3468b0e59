// Notifier singletons: bare observables for announcements that have no natural owner object
// (video state, asset errors, cursor and scene changes ...). Each notifier derives from
// qrNotifier<itself>: an observable of itself and a process-wide singleton (qrSingleton: created
// on first use, Exists asks without creating, Destroy deletes it and forgets it).
#pragma once

#include "core/qrObservable.h"
#include "core/qrSingleton.h"

template <class T>
class qrNotifier : public qrObservable<T>, public qrSingleton<T> {
protected:
    qrNotifier() = default;
    ~qrNotifier() = default;
};
