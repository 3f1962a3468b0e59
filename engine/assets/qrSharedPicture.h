// The device texture of a picture that several texture assets read from one place (one entry of
// one archive): loaded once and owned by those textures together, so a picture named by a
// hundred definitions costs its memory once. The last texture to let go deletes it. Places are
// the external provider's locations of asset bytes. Window's thread only.
#pragma once

#include <memory>
#include <string>

#include "render/qrHardwareResource.h"

class qrDXTexture;

class qrSharedPicture final : public qrObserver<qrHardwareResource> {
public:
    // The picture of `location` while a texture holds it; null otherwise.
    static std::shared_ptr<qrSharedPicture> Find(const std::string& location);
    // Makes `texture`, owned from now on, the picture of `location` (a later one replaces it for
    // Find; the textures holding it keep it).
    static std::shared_ptr<qrSharedPicture> Share(const std::string& location, qrDXTexture* texture);

    ~qrSharedPicture() override;
    qrSharedPicture(const qrSharedPicture&) = delete;
    qrSharedPicture& operator=(const qrSharedPicture&) = delete;

    // Null once the device deleted it (at shutdown).
    qrDXTexture* GetTexture() const { return texture_; }
    const std::string& GetLocation() const { return location_; }
    // Whether it holds a picture now: not while the device is lost, until a holder refills it.
    bool IsLoaded() const;

    void OnResourceDestroyed(qrHardwareResource* resource) override;

private:
    qrSharedPicture(std::string location, qrDXTexture* texture);

    std::string location_;
    qrDXTexture* texture_;
};
