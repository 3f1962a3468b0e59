// The shared pictures by location. The map holds them weakly: a picture lives as long as a
// texture holds it, and its entry goes with it.
#include "assets/qrSharedPicture.h"

#include <map>
#include <utility>

#include "render/qrDXTexture.h"

namespace {

// Never destroyed, so a picture let go of late in the program's exit still finds it.
std::map<std::string, std::weak_ptr<qrSharedPicture>>& Pictures() {
    static auto* pictures = new std::map<std::string, std::weak_ptr<qrSharedPicture>>();
    return *pictures;
}

} // namespace

std::shared_ptr<qrSharedPicture> qrSharedPicture::Find(const std::string& location) {
    const auto found = Pictures().find(location);
    return found == Pictures().end() ? nullptr : found->second.lock();
}

std::shared_ptr<qrSharedPicture> qrSharedPicture::Share(const std::string& location, qrDXTexture* texture) {
    std::shared_ptr<qrSharedPicture> picture(new qrSharedPicture(location, texture));
    Pictures()[location] = picture;
    return picture;
}

qrSharedPicture::qrSharedPicture(std::string location, qrDXTexture* texture)
    : location_(std::move(location)), texture_(texture) {
    if (texture_) texture_->AddObserver(this);
}

qrSharedPicture::~qrSharedPicture() {
    const auto found = Pictures().find(location_);
    if (found != Pictures().end() && found->second.expired()) Pictures().erase(found);
    if (!texture_) return;
    texture_->RemoveObserver(this);
    delete texture_;
}

bool qrSharedPicture::IsLoaded() const {
    return texture_ && texture_->GetTexture();
}

void qrSharedPicture::OnResourceDestroyed(qrHardwareResource* resource) {
    if (resource == texture_) texture_ = nullptr;
}
