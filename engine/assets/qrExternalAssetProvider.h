// A source of asset bytes outside the file system (the host's content archive). The asset
// manager owns the one installed provider; textures and audio ask it for their bytes by asset
// name before they look for a file.
#pragma once

#include <algorithm>
#include <string>

// One opened asset. ReadAll gives a buffer the asset owns until Close or destruction.
class qrExternalAsset {
public:
    virtual ~qrExternalAsset() = default;
    virtual bool ReadAll(void*& data, int& size) = 0;
    // The asset's first `count` bytes, or all of it when it is no longer (`whole` says which),
    // in the buffer ReadAll fills: a reader can judge a header before it pays for the rest.
    // This one reads everything; sources that can stop early do.
    virtual bool ReadHead(int count, void*& data, int& size, bool& whole) {
        if (!ReadAll(data, size)) return false;
        whole = size <= count;
        size = std::min(size, count);
        return true;
    }
    // Frees the buffer and the underlying stream.
    virtual void Close() = 0;
};

class qrExternalAssetProvider {
public:
    virtual ~qrExternalAssetProvider() = default;
    // A new asset deleted by the caller; null when the provider has none of that name.
    virtual qrExternalAsset* OpenAsset(const std::string& name) = 0;
    // An entry by its path inside the provider's store; null when absent.
    virtual qrExternalAsset* OpenFile(const std::string& path) = 0;
    virtual bool HasAsset(const std::string& name) = 0;
    // Where the asset's bytes lie: the same text for two names exactly when they read the same
    // bytes (one entry of one archive as it was opened); empty when the provider cannot tell.
    // Textures of one location share one picture.
    virtual std::string GetAssetLocation(const std::string& name) {
        (void)name;
        return {};
    }
};
