// A named set of streams, one per story channel ("bgm", "sfx", ...). The base keeps plain
// pointers that it does not own; back ends that bind streams to a library group override
// the operations instead of using the list.
#pragma once

#include <string>
#include <vector>

class qrAudioStreamBase;

class qrAudioGroup {
public:
    explicit qrAudioGroup(std::string name) : name_(std::move(name)) {}
    virtual ~qrAudioGroup() = default;
    qrAudioGroup(const qrAudioGroup&) = delete;
    qrAudioGroup& operator=(const qrAudioGroup&) = delete;

    virtual void AddStream(qrAudioStreamBase* stream);
    virtual void SetVolume(float volume);
    virtual void SetPaused(bool paused);
    virtual void StopAll();
    // Forgets every stream without stopping it.
    virtual void Clear();

    const std::string& GetName() const { return name_; }
    const std::vector<qrAudioStreamBase*>& GetStreams() const { return streams_; }

private:
    std::string name_;
    std::vector<qrAudioStreamBase*> streams_;
};
