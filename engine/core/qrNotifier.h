// Notifier singletons: bare observables for announcements that have no natural owner object
// (video state, asset errors, cursor and scene changes ...). Each notifier derives from
// qrNotifier<itself>; Instance creates it on first use, Destroy deletes it and forgets it,
// and Exists asks without creating (for destructors that run during shutdown).
#pragma once

#include "core/qrObservable.h"

template <class T>
class qrNotifier : public qrObservable<T> {
public:
    static T* Instance() {
        if (!instance_) instance_ = new T();
        return instance_;
    }

    static bool Exists() { return instance_ != nullptr; }

    static void Destroy() {
        delete instance_;
        instance_ = nullptr;
    }

protected:
    qrNotifier() = default;
    ~qrNotifier() = default;

private:
    static inline T* instance_ = nullptr;
};
