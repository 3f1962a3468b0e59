// The story's video object ("Video"): an image showing the frames of video channel 0, the
// channel the story's video actions play on, optionally tiled and masked. Whatever channel its
// element names, it shows channel 0.
#pragma once

#include "scene/objects/qrVideoImage.h"

class vylSimpleVideo : public qrVideoImage {
public:
    vylSimpleVideo();

    bool IsA(std::string_view type) const override { return type == "Video" || qrVideoImage::IsA(type); }
    const char* GetTypeName() const override { return "Video"; }
    // The object, mirror and flip, "tile" (factors not above 0 become 1) and the mask; the
    // image's texture and channel attributes are not read. False when the object's fails.
    bool Load(qrXML* cursor) override;
    // The object, mirror and flip, the mask, and "tile" while tiled.
    bool Save(qrXML* cursor, int flags) override;
    void BuildPropertySheet(qrPropertySheet* sheet) override;
};
