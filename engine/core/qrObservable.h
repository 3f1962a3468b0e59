// Observer lists. A class with something to announce derives from qrObservable<T>; listeners
// derive from qrObserver<T> (one specialisation per T, whose slots have empty default bodies)
// and override the slots they need.
//
// Observers may add or remove observers, themselves included, from inside a notification.
// A removed observer's slot is cleared at once, so it is never called again in the running
// pass (it may already be deleted); the array is compacted when the outermost pass ends.
// An observer added during a pass is appended and is called in the same pass.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

// Specialised per observed class next to that class.
template <class T>
class qrObserver;

template <class T>
class qrObservable {
public:
    using Observer = qrObserver<T>;

    qrObservable() = default;
    // Copies of an announcing object start with no observers: observers chose the original.
    qrObservable(const qrObservable&) {}
    qrObservable& operator=(const qrObservable&) { return *this; }

    void AddObserver(Observer* observer) {
        if (!observer || std::find(observers_.begin(), observers_.end(), observer) != observers_.end())
            return;
        observers_.push_back(observer);
    }

    void RemoveObserver(Observer* observer) {
        const auto it = std::find(observers_.begin(), observers_.end(), observer);
        if (it == observers_.end()) return;
        if (depth_ > 0) {
            *it = nullptr; // compacted after the outermost pass
            hasHoles_ = true;
        } else {
            observers_.erase(it);
        }
    }

    bool HasObserver(const Observer* observer) const {
        return observer && std::find(observers_.begin(), observers_.end(), observer) != observers_.end();
    }

    std::size_t GetObserverCount() const {
        return static_cast<std::size_t>(std::count_if(observers_.begin(), observers_.end(),
                                                      [](const Observer* o) { return o != nullptr; }));
    }

    // Calls `slot` on every observer with the given arguments.
    template <class... Params, class... Args>
    void Notify(void (Observer::*slot)(Params...), Args&&... args) {
        ++depth_;
        // The length is read again at every step: observers added during the pass are called too.
        for (std::size_t i = 0; i < observers_.size(); ++i) {
            if (Observer* observer = observers_[i]) (observer->*slot)(args...);
        }
        if (--depth_ == 0) PurgeRemovedObservers();
    }

    template <class... Params>
    void NotifyAll(void (Observer::*slot)(Params...)) {
        Notify(slot);
    }

    // Erases the slots cleared by removals during notifications.
    void PurgeRemovedObservers() {
        if (!hasHoles_) return;
        observers_.erase(std::remove(observers_.begin(), observers_.end(), nullptr), observers_.end());
        hasHoles_ = false;
    }

    // Drops every observer (used when a notifier singleton is destroyed).
    void ClearObservers() {
        if (depth_ > 0) {
            std::fill(observers_.begin(), observers_.end(), nullptr);
            hasHoles_ = !observers_.empty();
            return;
        }
        observers_.clear();
        hasHoles_ = false;
    }

protected:
    ~qrObservable() = default;

private:
    std::vector<Observer*> observers_;
    int depth_ = 0;
    bool hasHoles_ = false;
};
