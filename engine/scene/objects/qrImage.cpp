// Images: their XML, texture coordinates, animation upkeep and drawing with the mask stage.
#include "scene/objects/qrImage.h"

#include <cfloat>
#include <cmath>
#include <utility>

#include <set>

#include "assets/qrAnimation.h"
#include "assets/qrAssetDependencies.h"
#include "assets/qrAssetManager.h"
#include "assets/qrTexture.h"
#include "core/StringUtils.h"
#include "core/qrAssetErrorNotifier.h"
#include "core/qrDebug.h"
#include "core/qrXML.h"
#include "render/qrPrimitiveBatch.h"
#include "scene/properties/qrPropFloat.h"
#include "scene/properties/qrPropStringEnum.h"
#include "scene/properties/qrPropertySheet.h"

namespace {

// Texels to texture coordinates; a texture without a size counts as one texel.
float Ratio(float value, int size) {
    // For example, 64 texels in a texture 256 wide give 0.25.
    return size > 0 ? value / static_cast<float>(size) : value;
}

} // namespace

qrImage::qrImage(qrObject* parent, std::string name) : qrFlipable(parent, std::move(name)) {
    // The mesh stays one unit in size; DrawSelf scales it with the size transform.
    geometry_.MakeUnitQuad();
}

qrImage::~qrImage() {
    DeleteInlineAnimation();
}

void qrImage::DeleteInlineAnimation() {
    if (!inlineAnimation_) return;
    // The playback must not keep pointing into the animation it is about to lose.
    if (animation_.animation == inlineAnimation_.get()) animation_.SetAnimation(nullptr);
    inlineAnimation_.reset();
}

// ---------------------------------------------------------------- setters

void qrImage::SetSourceRect(const qrRect& rect) {
    // An inline animation and a source rectangle exclude each other, so the animation goes first.
    DeleteInlineAnimation();
    // In sourceRect_ the right and bottom members hold width and height, not edges. A rectangle
    // from (10, 20) to (74, 52) is stored as 10, 20, 64, 32.
    sourceRect_ = {static_cast<float>(rect.left), static_cast<float>(rect.top),
                   static_cast<float>(std::abs(rect.right - rect.left)),
                   static_cast<float>(std::abs(rect.bottom - rect.top))};
    SetSizeXY(sourceRect_.right, sourceRect_.bottom);
    sizeUnset_ = false;
    hasSourceRect_ = true;
    wrap_ = true;
    Invalidate();
}

void qrImage::GetSourceRect(qrRect& out) const {
    if (hasSourceRect_) {
        // Turns the stored width and height back into edges: 10, 20, 64, 32 gives 10, 20, 74, 52.
        out.left = TruncateToInt(sourceRect_.left);
        out.top = TruncateToInt(sourceRect_.top);
        out.right = TruncateToInt(sourceRect_.left + sourceRect_.right);
        out.bottom = TruncateToInt(sourceRect_.top + sourceRect_.bottom);
        return;
    }
    // Without a source rectangle the current animation frame answers, and failing that the
    // object's whole size.
    if (animation_.GetFrameRect(out)) return;
    out = qrRect(0, 0, TruncateToInt(size_.x), TruncateToInt(size_.y));
}

void qrImage::SetTile(const qrVector2& tile) {
    tile_ = tile;
    // Factors of 1 and 1 turn wrapping off even if it was on before, so a caller that wants it
    // anyway must call SetWrapped afterwards.
    wrap_ = !(tile.x == 1.0f && tile.y == 1.0f);
    Invalidate();
}

void qrImage::SetWrapped(bool wrap) {
    wrap_ = wrap;
    Invalidate();
}

void qrImage::SetAnimation(qrAnimation* animation, bool play) {
    // The image does not own an animation passed in here; the caller must keep it alive while the
    // playback points to it. Only inlineAnimation_ is owned.
    animation_.SetAnimation(animation);
    if (animation && play) animation_.Play();
}

void qrImage::SetAnimationSequence(const std::string& name) {
    animation_.SetSequence(name);
}

void qrImage::SelectNamedSequence() {
    if (!animation_.animation) return;
    // With no name given, the default sequence's name is only recorded, so that the property sheet
    // and Save have one; the playback is not touched.
    if (sequenceName_.empty()) {
        if (const qrAnimationSequence* sequence = animation_.animation->GetDefaultSequence())
            sequenceName_ = sequence->name;
        return;
    }
    animation_.SetSequence(sequenceName_);
}

void qrImage::ReadTile(qrXML* cursor) {
    // The mere presence of the attribute turns wrapping on, even with factors of 1.
    wrap_ = cursor->HasAttribute("tile");
    tile_ = cursor->ReadVector2("tile", qrVector2{1.0f, 1.0f});
    // The negated test catches zero, negative values and not-a-number alike; factors of 0 and 3
    // become 1 and 3.
    if (!(tile_.x > 0.0f)) tile_.x = 1.0f;
    if (!(tile_.y > 0.0f)) tile_.y = 1.0f;
}

// ---------------------------------------------------------------- XML

bool qrImage::Load(qrXML* cursor) {
    if (!cursor) return false;
    // Objects are loaded again over themselves (saved games, state changes): factors of an
    // earlier "tile" would otherwise stretch a clipped picture and be written back.
    wrap_ = false;
    tile_ = {1.0f, 1.0f};
    qrAssetManager* assets = qrAssetManager::Instance();
    textureName_ = cursor->ReadString("texture", "");
    if (auto* texture = dynamic_cast<qrTexture*>(assets->GetAsset("Texture", textureName_)))
        SetTexture(texture);

    qrFlipable::Load(cursor);

    qrAnimation* asset = nullptr;
    animationName_.clear();
    if (cursor->HasAttribute("animation")) {
        animationName_ = cursor->ReadString("animation", "");
        asset = dynamic_cast<qrAnimation*>(assets->GetAsset("Animation", animationName_));
    }
    sequenceName_ = cursor->ReadString("sequence", "");

    if (texture_) {
        // The texture's size is the first choice when none was given; a clip rectangle or the
        // default animation frame may replace it below while sizeUnset_ is still set.
        if (sizeUnset_)
            SetSizeXY(static_cast<float>(texture_->GetWidth()), static_cast<float>(texture_->GetHeight()));
    } else if (textureRequired_) {
        // A missing texture is accepted if the default sequence of the animation asset names one
        // of its own, because Update switches to the sequence's texture.
        const qrAnimationSequence* sequence = asset ? asset->GetDefaultSequence() : nullptr;
        if (!sequence || sequence->textureName.empty()) {
            qrDebug::Instance()->Error("Failed to load texture resource: '%s'", textureName_.c_str());
            qrAssetErrorNotifier::Instance()->Report(
                qrAssetErrorNotifier::kLoadFailed,
                "Texture asset '" + textureName_ + "' is invalid or doesn't exist",
                name_.empty() ? "Unnamed Image" : "Image named '" + name_ + "'");
            return false;
        }
    }

    if (cursor->HasAttribute("tile")) ReadTile(cursor);
    // With factors of 1 the coordinates stay the same and only the sampler's addressing mode
    // changes.
    if (cursor->HasAttribute("clip")) wrap_ = true;

    DeleteInlineAnimation();
    hasSourceRect_ = false;

    bool animated = false;
    // The picture source is chosen in a fixed order: a named animation asset, then an inline
    // Animation element with at least one sequence, then a clip or rect.
    if (!asset) {
        auto own = std::make_unique<qrAnimation>();
        bool loaded = false;
        if (cursor->EnterChild("Animation")) {
            loaded = own->Load(cursor);
            cursor->LeaveChild();
        }
        if (loaded && !own->GetSequences().empty()) {
            // Ownership moves to the member before the playback gets the pointer, so the animation
            // lives as long as the image uses it.
            inlineAnimation_ = std::move(own);
            animation_.SetAnimation(inlineAnimation_.get());
            SelectNamedSequence();
            animated = true;
        } else {
            own.reset();
            // On a repeated load the playback may still point to the animation of the earlier
            // definition.
            if (animation_.animation) animation_.SetAnimation(nullptr);
            if (cursor->HasAttribute("clip") || cursor->HasAttribute("rect")) {
                hasSourceRect_ = true;
                qrVector4 rect = cursor->ReadVector4("rect", qrVector4{});
                // When both attributes are present, "clip" wins over "rect".
                if (cursor->HasAttribute("clip")) rect = cursor->ReadVector4("clip", qrVector4{});
                // Two numbers alone mean a size from the top left corner: 64, 32, 0, 0 becomes 0,
                // 0, 64, 32.
                if (rect.z == 0.0f && rect.w == 0.0f) rect = {0.0f, 0.0f, rect.x, rect.y};
                sourceRect_ = {rect.x, rect.y, rect.z, rect.w};
                if (sizeUnset_) SetSizeXY(rect.z, rect.w);
            }
        }
    } else {
        animation_.SetAnimation(asset);
        SelectNamedSequence();
        animated = true;
    }

    if (animated) {
        animation_.Play();
        qrRect frame;
        if (sizeUnset_ && animation_.animation->GetDefaultFrameRect(frame))
            SetSizeXY(static_cast<float>(std::abs(frame.right - frame.left)),
                      static_cast<float>(std::abs(frame.bottom - frame.top)));
        // Read after the sequence has been chosen and started, so that a playback position from a
        // saved game is not overwritten by them.
        animation_.Load(cursor);
    }

    animationSpeed_ =
        cursor->HasAttribute("animation-speed") ? cursor->ReadFloat("animation-speed", 1.0f) : 1.0f;
    mask_.Load(cursor);
    Invalidate();
    return true;
}

bool qrImage::Save(qrXML* cursor, int flags) {
    if (!cursor) return false;
    // A texture that could not be found keeps the name the definition gave it.
    std::string texture = "null";
    if (texture_)
        texture = texture_->GetName();
    else if (!textureName_.empty())
        texture = textureName_;
    cursor->WriteString("texture", texture);
    qrFlipable::Save(cursor, flags);
    // Written whenever wrapping is on, even with factors of 1, because on loading the attribute
    // itself is what turns it on.
    if (wrap_) cursor->WriteVector2("tile", tile_);
    mask_.Save(cursor);

    const bool savedGame = flags == kSaveGame;
    // Only one picture source is written, with a named animation ahead of a clip and a clip ahead
    // of an inline animation.
    if (!animationName_.empty()) {
        cursor->WriteString("animation", animationName_);
        if (animationSpeed_ != 1.0f) cursor->WriteFloat("animation-speed", animationSpeed_);
        if (!sequenceName_.empty()) cursor->WriteString("sequence", sequenceName_);
        if (savedGame) animation_.Save(cursor);
    } else if (hasSourceRect_) {
        // Left, top, width and height, the same order in which Load fills sourceRect_.
        cursor->WriteVector4(
            "clip", qrVector4{sourceRect_.left, sourceRect_.top, sourceRect_.right, sourceRect_.bottom});
    } else if (inlineAnimation_) {
        if (animationSpeed_ != 1.0f) cursor->WriteFloat("animation-speed", animationSpeed_);
        cursor->AddChild("Animation");
        inlineAnimation_->Save(cursor);
        // The cursor must be back on the image's own element here, since Load reads the playback
        // state and the sequence name from there and not from the Animation child.
        cursor->LeaveChild();
        if (savedGame) animation_.Save(cursor);
        // With a single sequence there is nothing to choose, so the name is left out.
        if (!sequenceName_.empty() && inlineAnimation_->GetSequences().size() > 1)
            cursor->WriteString("sequence", sequenceName_);
    }
    return true;
}

// ---------------------------------------------------------------- upkeep

void qrImage::Update(float dt) {
    qrFlipable::Update(dt);
    // The speed scales the time step: 2 runs twice as fast, 0 holds the frame, and a negative
    // value passes negative time to the playback.
    animation_.Update(dt * animationSpeed_);
    if (!animation_.ConsumeFrameChanged()) return;
    // Sequences may bring their own texture; it is swapped in before Invalidate because the
    // frame's coordinates are divided by the size of the texture in use.
    if (animation_.sequenceTexture && animation_.sequenceTexture != texture_)
        SetTexture(animation_.sequenceTexture);
    Invalidate();
}

void qrImage::RecreateDeviceResources() {
    if (!textureName_.empty()) {
        auto* texture =
            dynamic_cast<qrTexture*>(qrAssetManager::Instance()->GetAsset("Texture", textureName_));
        // If the lookup finds nothing, the present texture is kept.
        if (texture) SetTexture(texture);
    }
    geometry_.MarkDirty();
}

void qrImage::CollectAssets(qrAssetDependencies& assets) {
    // The texture in use goes before the loaded name, since an animation may have switched it.
    const std::string texture = texture_ ? texture_->GetName() : textureName_;
    if (!texture.empty() && texture != "[Generated]") assets.AddAsset("Texture", texture);
    if (!animationName_.empty()) assets.AddAsset("Animation", animationName_);
    if (mask_.InUse()) assets.AddAsset("Texture", mask_.textureName);
    if (inlineAnimation_) {
        // Several sequences often share one texture; the set makes each name go in once from this
        // loop.
        std::set<std::string> seen;
        for (const qrAnimationSequence& sequence : inlineAnimation_->GetSequences())
            if (!sequence.textureName.empty() && seen.insert(sequence.textureName).second)
                assets.AddAsset("Texture", sequence.textureName);
    }
    qrFlipable::CollectAssets(assets);
}

// ---------------------------------------------------------------- geometry and drawing

void qrImage::GetUVRect(qrRectF& out) const {
    // Texels are divided by the texture's actual size, which is asked for separately from the
    // GetWidth and GetHeight used for the object's size. Without a texture both stay 0 and the
    // last fallback applies.
    const int aw = texture_ ? texture_->GetActualWidth() : 0;
    const int ah = texture_ ? texture_->GetActualHeight() : 0;
    if (hasSourceRect_ && texture_) {
        out = {Ratio(sourceRect_.left, aw), Ratio(sourceRect_.top, ah),
               Ratio(sourceRect_.left + sourceRect_.right, aw),
               Ratio(sourceRect_.top + sourceRect_.bottom, ah)};
        return;
    }
    // An animation without a usable frame or texture gets the full range from 0 to 1, not the
    // texture's scale used further down.
    if (animation_.animation) {
        qrRect frame;
        if (texture_ && animation_.GetFrameRect(frame)) {
            out = {Ratio(static_cast<float>(frame.left), aw), Ratio(static_cast<float>(frame.top), ah),
                   Ratio(static_cast<float>(frame.right), aw), Ratio(static_cast<float>(frame.bottom), ah)};
            return;
        }
        out = {0.0f, 0.0f, 1.0f, 1.0f};
        return;
    }
    if (texture_) {
        const qrVector2 scale = texture_->GetUVScale();
        out = {0.0f, 0.0f, scale.x, scale.y};
        return;
    }
    out = {0.0f, 0.0f, 1.0f, 1.0f};
}

void qrImage::MapCoordinates(qrRectF uv) {
    // Mirroring swaps the edges before tiling stretches the range, so the repeat runs in the
    // mirrored direction. With edges 0 and 1 and a factor of 2, a mirrored image runs from 1 to
    // -1. The mask has its own rectangle and is neither mirrored nor tiled.
    if (mirror_) std::swap(uv.left, uv.right);
    if (flip_) std::swap(uv.top, uv.bottom);
    if (wrap_) {
        uv.right = uv.left + (uv.right - uv.left) * tile_.x;
        uv.bottom = uv.top + (uv.bottom - uv.top) * tile_.y;
    }
    geometry_.MapTextureRect(uv);
    geometry_.MapMaskRect(mask_.uvRect);
}

void qrImage::UpdateGeometry() {
    qrRectF uv;
    GetUVRect(uv);
    // The vertices stay where they are; only colour and coordinates are renewed. A subclass with
    // its own mesh, such as qrGradient, replaces this method but still uses GetUVRect and
    // MapCoordinates.
    geometry_.SetColor(color_);
    MapCoordinates(uv);
    geometry_.MarkDirty();
}

void qrImage::DrawSelf() {
    if (!device_) return;
    // Addressing modes belong to the device and are shared with other drawing, so those of both
    // stages are kept here and put back at the end.
    DWORD address[2][2] = {};
    for (DWORD stage = 0; stage < 2; ++stage) {
        device_->GetSamplerState(stage, D3DSAMP_ADDRESSU, &address[stage][0]);
        device_->GetSamplerState(stage, D3DSAMP_ADDRESSV, &address[stage][1]);
    }
    if (mask_.InUse()) {
        // The mask takes the second stage when the image has a texture and the first when it has
        // none.
        device_->SetTexture(HasTexture() ? 1 : 0, mask_.texture->GetD3DTexture());
        bool outside = false;
        for (const qrGeometryVertex& vertex : geometry_.GetVertices()) {
            const float u = vertex.maskU + geometry_.GetMaskOffsetU();
            const float v = vertex.maskV + geometry_.GetMaskOffsetV();
            if (u < 0.0f || u > 1.0f || v < 0.0f || v > 1.0f) outside = true;
        }
        // Clamping keeps filtering at the mask's border from picking up the opposite edge. It is
        // set only if every vertex, with the mask offset added, lies within 0 to 1; a single
        // coordinate of 1.2 leaves the second stage's addressing as it was.
        if (!outside) {
            device_->SetSamplerState(1, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
            device_->SetSamplerState(1, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        }
    }
    const DWORD mode = wrap_ ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP;
    device_->SetSamplerState(0, D3DSAMP_ADDRESSU, mode);
    device_->SetSamplerState(0, D3DSAMP_ADDRESSV, mode);

    PushSizeTransform();
    geometry_.Draw();
    // Unbound before the outline, which is drawn in plain colours and would otherwise be textured.
    // The outline has to come before the pop, as it uses unit coordinates too.
    device_->SetTexture(0, nullptr);
    if (showMeshOutline_) DrawMeshOutline();
    PopSizeTransform();

    for (DWORD stage = 0; stage < 2; ++stage) {
        device_->SetSamplerState(stage, D3DSAMP_ADDRESSU, address[stage][0]);
        device_->SetSamplerState(stage, D3DSAMP_ADDRESSV, address[stage][1]);
    }
    // Clears the second stage so that the mask does not carry over to whatever is drawn next.
    device_->SetTexture(1, nullptr);
}

// The mesh's edges and a two-pixel square at every vertex (in unit coordinates under the size
// transform, so the squares are scaled back by the object's world size).
void qrImage::DrawMeshOutline() {
    const unsigned count = geometry_.GetVertexCount();
    qrPrimitiveBatch outline;
    if (outline.Begin(device_, 4 * count + 4)) {
        outline.AddGeometryOutline(&geometry_, qrColor(0.75f, 0.75f, 0.75f, 1.0f));
        outline.End();
    }
    const float scale = GetWorldScale();
    // An object without a width or height would divide by zero below; its edges have been drawn by
    // then, and only the vertex squares are skipped.
    if (size_.x <= 0.0f || size_.y <= 0.0f) return;
    // For a width of 100 and a world scale of 2 this gives 0.01, which the two scalings turn back
    // into 2.
    const qrVector2 half{2.0f / (scale * size_.x), 2.0f / (scale * size_.y)};
    qrPrimitiveBatch points;
    if (!points.Begin(device_, 5 * (count + 1))) return;
    for (const qrGeometryVertex& vertex : geometry_.GetVertices())
        points.AddFilledRectCentered(qrVector2{vertex.x, vertex.y}, half, qrColor(1.0f, 0.2f, 1.0f, 1.0f));
    points.End();
}

// ---------------------------------------------------------------- property sheet

void qrImage::OnSequencePropertyChanged(qrProperty* property, void* user) {
    auto* image = static_cast<qrImage*>(user);
    // While the sheet suppresses notifications the playback is left alone; a call without a
    // property counts as a real change.
    if (!image || (property && property->GetSheet() && property->GetSheet()->NotificationsSuppressed()))
        return;
    // The sheet has already written the new name into sequenceName_, so only the playback still
    // has to be told.
    image->SetAnimationSequence(image->sequenceName_);
}

void qrImage::BuildPropertySheet(qrPropertySheet* sheet) {
    if (!sheet) return;
    BuildImageProperties(sheet);
    BuildTransformProperties(sheet);
    BuildAppearanceProperties(sheet);
}

// Kept apart from BuildPropertySheet so that qrGradient can put its own section between these
// entries and the transform ones.
void qrImage::BuildImageProperties(qrPropertySheet* sheet) {
    if (!sheet) return;
    void* const self = static_cast<qrImage*>(this);
    BuildNameProperty(sheet);
    BuildColorProperties(sheet);
    BuildFlipProperties(sheet);
    sheet->AddBool("Pixelate", &pixelated_);
    // The sequence list is read once, when the sheet is built, so a sheet made before an animation
    // was set has no such section.
    if (animation_.animation) {
        sheet->AddTitle("Animation");
        qrPropStringEnum* names =
            sheet->AddStringEnum("Animation name", &sequenceName_, &OnSequencePropertyChanged, self);
        for (const qrAnimationSequence& sequence : animation_.animation->GetSequences())
            names->AddChoice(sequence.name);
        sheet->AddFloat("Animation Speed", &animationSpeed_, -FLT_MAX, FLT_MAX);
    }
}
