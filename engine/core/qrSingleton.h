// The process-wide singletons of the engine and the story layer. A class derives from
// qrSingleton<itself>, keeps its constructor and destructor private and befriends
// qrSingleton<itself>. Instance creates the object on first use; Exists asks without creating
// (for destructors that run during shutdown); Destroy deletes it, then forgets it, so a later
// Instance starts afresh. Window's thread only.
#pragma once

template <class T>
class qrSingleton {
public:
    static T* Instance() {
        if (!instance_) instance_ = new T();
        return instance_;
    }
    static bool Exists() { return instance_ != nullptr; }
    // While the destructor runs the object is still the instance: what it tears down may ask.
    static void Destroy() {
        delete instance_;
        instance_ = nullptr;
    }

protected:
    qrSingleton() = default;
    ~qrSingleton() = default;

private:
    static inline T* instance_ = nullptr;
};
