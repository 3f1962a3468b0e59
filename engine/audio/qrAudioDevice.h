// One audio library as the engine sees it: it opens streams from files or from memory and
// keeps them under handles that are never reused, and it owns named groups. The registry
// updates every device once a frame (fades) and has it free finished streams in batches.
#pragma once

#include <map>
#include <string>

class qrAudioGroup;
class qrAudioStreamBase;

class qrAudioDevice {
public:
    qrAudioDevice() = default;
    // Deletes the streams and groups still held.
    virtual ~qrAudioDevice();
    qrAudioDevice(const qrAudioDevice&) = delete;
    qrAudioDevice& operator=(const qrAudioDevice&) = delete;

    // Opens the library.
    virtual bool Init() = 0;
    // Frees the streams that are not playing, then deletes every group.
    virtual void Shutdown();
    // One fade step on every stream.
    virtual void Update(float dt);
    // The registry's key for the device.
    virtual const char* GetName() = 0;
    virtual bool SupportsExtension(const char* extension) = 0;
    // Opens a stream from a file and keeps it; returns its handle and sets `out`, or returns
    // -1 and leaves `out` untouched.
    virtual int LoadStream(const char* path, qrAudioStreamBase** out) = 0;
    // The same from a block made with TrackedMalloc. The device takes the block whatever
    // happens: the stream frees it, and so does a failed load.
    virtual int LoadStreamFromMemory(void* data, int size, qrAudioStreamBase** out) = 0;

    // Keeps a stream under the next handle; null gives -1.
    int AddStream(qrAudioStreamBase* stream);
    // Null when no stream has that handle (any more).
    qrAudioStreamBase* GetStream(int handle) const;
    // Owned and kept under its name unless the name is taken (false: the caller keeps it).
    bool AddGroup(qrAudioGroup* group);
    qrAudioGroup* GetGroup(const std::string& name) const;
    // Stop on every stream; true when all of them stopped.
    bool StopAll();
    // Stops, closes and deletes every stream, except the playing ones when keepPlaying is set.
    void ReleaseStreams(bool keepPlaying);
    // Stops, closes and deletes the stream of that handle (nothing for a handle no stream has).
    void ReleaseStream(int handle);

    std::size_t GetStreamCount() const { return streams_.size(); }

private:
    using StreamMap = std::map<int, qrAudioStreamBase*>;
    // Stops, closes and deletes the stream; the next one.
    StreamMap::iterator Release(StreamMap::iterator it);

    StreamMap streams_;
    std::map<std::string, qrAudioGroup*> groups_;
    int nextHandle_ = 0;
};
