// The base of actions that can run for a set time ("time", seconds) and make the story wait
// for them ("wait"). A timed action that waits is blocking: the runner ticks it until its time
// is up, then Finish puts the exact end state in place. Classes that do not run for a time use
// only the "wait" flag. A restored action runs its whole time again from zero.
#pragma once

#include "story/vylAction.h"

class vylWaitAction : public vylAction {
public:
    // Timed when the blocking mode given is 1; waits; the time is left to the derived class.
    explicit vylWaitAction(int blocking);

    // The walk, then the timing of an action that keeps it last.
    bool Load(qrXML* cursor) override;
    bool Save(qrXML* cursor) override;
    // The timing, where the action keeps it right after its base's attributes.
    void Sync(vylActionSerializer& s) override;
    // "counter", for timed classes only.
    bool LoadState(qrXML* cursor) override;
    bool SaveState(qrXML* cursor) override;
    // While timed and waiting: counts, and finishes when the time is up.
    void Update(float dt) override;
    // A restored timed action waits again.
    void Resume() override;
    // Puts the exact end state in place when the time has run out; the base does nothing.
    virtual void Finish();

    // "Time (sec)" and "Wait to complete"; nothing for a class that is not timed.
    void AddTimingProperties(qrPropertySheet* sheet);
    // Blocking exactly when both are set.
    void SetWait(bool timed, bool wait);

    float GetTime() const { return time_; }
    void SetTime(float time) { time_ = time; }
    float GetCounter() const { return counter_; }
    bool GetWait() const { return wait_; }
    bool IsTimed() const { return timed_; }

protected:
    // Where the element holds "wait" and "time".
    enum class TimingPlace {
        kAfterBase, // right after the attributes of the bases (the object an action works on)
        kLast,      // after all of the action's own
        kNone,      // nowhere: the action never runs for a time
    };
    virtual TimingPlace GetTimingPlace() const { return TimingPlace::kAfterBase; }
    // "wait" (false when absent) and "time" (kept when absent); a read starts the counter
    // again and sets the blocking mode.
    void SyncTiming(vylActionSerializer& s);

    // The end of every Execute: a timed waiting action with a positive time starts counting;
    // anything else (a time of 0 or less, or not a number) is done at once.
    void StartTimer();

    float counter_ = 0.0f;
    // Every derived constructor gives its own default.
    float time_ = 0.0f;
    bool wait_ = true;
    bool timed_;

private:
    static void OnWaitChanged(qrProperty* property, void* user);
};
