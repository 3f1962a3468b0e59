// The colour fade: the transition colour covers the outgoing page by half time, then fades
// from the live incoming page. Its opacity follows the time alone; the colour's own alpha has
// no effect.
#pragma once

#include <memory>

#include "story/transitions/vylImageTransition.h"

class qrImage;

class vylPTColorFade final : public vylImageTransition {
public:
    static constexpr const char* kTypeKey = "color";
    static constexpr const char* kDisplayName = "Color fade";

    vylPTColorFade();
    ~vylPTColorFade() override;

    // A canvas-sized overlay in the transition colour.
    void Init() override;
    void Layout() override;
    void Render() override;
    std::string GetTypeKey() const override { return kTypeKey; }
    std::string GetDisplayName() const override { return kDisplayName; }

    qrImage* GetOverlay() const { return overlay_.get(); }

private:
    std::unique_ptr<qrImage> overlay_;
};
