// The "Animation" asset: sprite animations as named sequences of frames cut out of a texture,
// listed one by one or cut from a grid region by cell index. Each sequence holds one use of its
// texture for as long as it lives, so the purge never takes a texture an animation draws from.
// Sequences live in a list and frames in a deque: a stored sequence or frame never moves, so
// pointers to them stay valid and no copy of a sequence is ever made behind its back.
#pragma once

#include <deque>
#include <list>
#include <string>

#include "assets/qrResource.h"
#include "core/qrMath.h"

class qrTexture;

struct qrAnimationFrame {
    qrRect rect; // texture pixels, right and bottom exclusive
    float time = 0.0f;
    bool flipU = false;
    bool flipV = false;
    bool timeFromSequence = false; // the frame had no "time" of its own

    // "time", "rect" (else "x", "y", "width", "height" unless "index" is given), the flips.
    void Load(const qrXML& cursor);
    void Save(qrXML& cursor) const;
};

class qrAnimationSequence {
public:
    qrAnimationSequence() = default;
    // A copy holds a use of the texture of its own.
    qrAnimationSequence(const qrAnimationSequence& other);
    qrAnimationSequence& operator=(const qrAnimationSequence& other);
    ~qrAnimationSequence();

    // Reads the sequence attributes and its "Frame" and "Region" children.
    void Load(qrXML& cursor);

    // Appends a copy and returns the stored one.
    qrAnimationFrame* AddFrame(const qrAnimationFrame& frame);
    qrAnimationFrame* AddFrameRect(const qrRect& rect, float time, bool flipU, bool flipV);

    // Takes a use of the new texture and gives back the old one's.
    void SetTexture(qrTexture* texture);

    std::string name;
    std::string textureName;
    std::deque<qrAnimationFrame> frames;
    bool loop = true;
    bool reverse = false;
    float time = 0.0f;

    qrTexture* GetTexture() const { return texture_; }

private:
    void LoadRegion(qrXML& cursor);

    qrTexture* texture_ = nullptr;
};

class qrAnimation : public qrResource {
public:
    static qrResource* Create() { return new qrAnimation(); }

    std::string GetTypeName() const override { return "Animation"; }
    bool Load(qrXML* cursor) override;
    bool Save(qrXML* cursor) override;

    // The first sequence of that exact name, or null.
    qrAnimationSequence* FindSequence(const std::string& name);
    // The first frame's rectangle of the default sequence; false without one.
    bool GetDefaultFrameRect(qrRect& out) const;
    // Appends a copy; the first sequence added becomes the default.
    qrAnimationSequence* AddSequence(const qrAnimationSequence& sequence);
    qrAnimationSequence* AddNamedSequence(const std::string& name, float time, bool loop);

    const std::list<qrAnimationSequence>& GetSequences() const { return sequences_; }
    qrAnimationSequence* GetDefaultSequence() const { return default_; }

private:
    std::list<qrAnimationSequence> sequences_;
    qrAnimationSequence* default_ = nullptr;
};
