// Draws the stage off screen into small pictures when a game is saved: one becomes a texture
// for the story's saved-game thumbnails and, reduced, the list thumbnail of the save file.
// Pictures come out as PNG files (8 bits per channel). It also keeps pictures by slot with an
// observer list, which the player itself never fills (its callers pass slot -1).
// Leans on the render targets, the device's surface read-back and reduction, the page
// background and the engine application's off-screen scene. Window thread only; a save's small
// picture is reduced and encoded on a thread of the cache's own while the window's thread encodes
// the large one.
#pragma once

#include <map>
#include <memory>
#include <span>
#include <string>

#include "core/qrObservable.h"
#include "core/qrSingleton.h"

class WorkerPool;
class qrObject;
class qrPrimitiveBatch;
class qrTexture;
class vylPageBackground;
class vylRenderTarget;
class vylThumbnailCache;

template <>
class qrObserver<vylThumbnailCache> {
public:
    virtual ~qrObserver() = default;
    virtual void OnThumbnailStored(int slot) { (void)slot; }
};

class vylThumbnailCache : public qrSingleton<vylThumbnailCache>, public qrObservable<vylThumbnailCache> {
public:
    // Draws the object (scaled to the width, centred) over the background into a new target of
    // width x height, however small the window. The texture, when given, takes the picture over;
    // with `png` or a slot other than -1 the picture is also encoded: into the slot's store, else
    // into `png` (left as it was when encoding fails). False for a missing object, an empty size
    // or stage, or a target that got no render surface (nothing is drawn then).
    bool Render(qrObject* object, const vylPageBackground* background, int slot, unsigned width,
                unsigned height, std::string* png, qrTexture* texture, qrPrimitiveBatch* extra);

    // A picture of RenderPictures: its size and what takes it (either may be null).
    struct Picture {
        unsigned width = 0;
        unsigned height = 0;
        std::string* png = nullptr;
        qrTexture* texture = nullptr;
    };
    // Draws each picture as Render does with slot -1, all in one scene and before any is read
    // back, so the device finishes its drawing once for them all. False when one of them could
    // not be drawn (the others are) or there is nothing to draw.
    bool RenderPictures(qrObject* object, const vylPageBackground* background,
                        std::span<const Picture> pictures, qrPrimitiveBatch* extra);

    // The picture a texture holds (drawn by Render) encoded into `png`, and reduced to width x
    // height and encoded into `reducedPng`: each pixel of the reduced one the average of the area
    // of the picture it covers. A save's small picture is made so from its large one, rather than
    // by drawing the stage a second time. The picture is read back once. False, with both strings
    // as they were, when the texture holds no picture, the size is empty or larger either way, or
    // a picture cannot be read or encoded.
    bool EncodeWithReduced(const qrTexture& texture, unsigned width, unsigned height, std::string& png,
                           std::string& reducedPng);

    // The slot's previous picture is replaced and the observers are told.
    void Store(int slot, std::string png);
    // Null for a slot without a picture.
    const std::string* Find(int slot) const;
    void Clear();

private:
    friend class qrSingleton<vylThumbnailCache>;
    vylThumbnailCache();
    ~vylThumbnailCache();
    vylThumbnailCache(const vylThumbnailCache&) = delete;
    vylThumbnailCache& operator=(const vylThumbnailCache&) = delete;

    // Kept for pictures of the cache's own size; nothing draws into it yet.
    std::unique_ptr<vylRenderTarget> target_;
    std::map<int, std::string> pictures_;
    // Started by the first save: a thread that reduces and encodes the small picture.
    std::unique_ptr<WorkerPool> encoder_;
};
