// The story's "Audio" asset: the engine's name and source path, plus the content archive as a
// source of bytes. Registered over the engine's audio type, so an asset packed into the archive
// plays from there and any other from its file.
#pragma once

#include "assets/qrAudio.h"

class qrExternalAsset;

class vylAudio : public qrAudio {
public:
    static qrResource* Create() { return new vylAudio(); }

    vylAudio() = default;
    ~vylAudio() override;
    vylAudio(const vylAudio&) = delete;
    vylAudio& operator=(const vylAudio&) = delete;

    // The asset manager's external provider has an asset of this audio's name.
    bool HasExternalData() const;
    // Copies the archive entry's bytes into a new TrackedMalloc block (null for an empty entry)
    // that the caller hands on to a stream. The entry stays open until CloseData. False (the
    // entry closed) when there is no entry, it cannot be read, or no block can be had (logged).
    bool LoadData(void*& data, int& size);
    void CloseData();

private:
    qrExternalAsset* openEntry_ = nullptr;
};
