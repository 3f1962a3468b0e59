// The story's video object: its XML and sheet.
#include "widgets/vylSimpleVideo.h"

#include "core/qrXML.h"
#include "scene/properties/qrPropertySheet.h"

vylSimpleVideo::vylSimpleVideo() = default;

// Calls qrFlipable::Load directly, passing over the parent's own Load, so tiling and mask have to
// be handled here.
bool vylSimpleVideo::Load(qrXML* cursor) {
    if (!qrFlipable::Load(cursor)) return false;
    // Tiling goes back to its defaults before the test below, or a second load from an element
    // without "tile" would keep the earlier factors.
    wrap_ = false;
    tile_ = {1.0f, 1.0f};
    if (cursor->HasAttribute("tile")) ReadTile(cursor);
    mask_.Load(cursor);
    SetChannel(0);
    Invalidate();
    return true;
}

bool vylSimpleVideo::Save(qrXML* cursor, int flags) {
    if (!qrFlipable::Save(cursor, flags)) return false;
    mask_.Save(cursor);
    // An untiled image writes no "tile", which Load takes as not tiled.
    if (wrap_) cursor->WriteVector2("tile", tile_);
    return true;
}

void vylSimpleVideo::BuildPropertySheet(qrPropertySheet* sheet) {
    if (!sheet) return;
    BuildNameProperty(sheet);
    BuildTransformProperties(sheet);
    BuildFlipProperties(sheet);
    sheet->AddBool("Pixelate", &pixelated_);
    BuildColorProperties(sheet);
    BuildAppearanceProperties(sheet);
}
