// Glyph-quad text: font choice, layout into the object's rectangle, the per-glyph reveal, its
// XML and property entries. The renderers do the glyph work (qrFontRenderer).
#include "text/qrSmartText.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "assets/qrAssetDependencies.h"
#include "assets/qrAssetManager.h"
#include "assets/qrBitmapFont.h"
#include "core/StringUtils.h"
#include "core/qrDebug.h"
#include "core/qrXML.h"
#include "scene/properties/qrPropEnum.h"
#include "scene/properties/qrPropFloat.h"
#include "scene/properties/qrPropertySheet.h"
#include "text/qrTextRenderScale.h"

namespace {

// Draws text as glyph quads through one of two renderers, which GetRenderer picks by fontKind_.
// SetFont chooses the font without laying anything out, so a change of font has to be followed by
// OnTextChanged, as the property callbacks do. LayOutText hands text, alignment and limits to the
// renderer and takes back the size and the glyph count. Update remakes an installed font when its
// on-screen scale changes, then turns progress_ into one alpha per glyph.
constexpr int kMinPoints = 4;
constexpr int kMaxPoints = 150;

int ClampPoints(int points) {
    return std::clamp(points, kMinPoints, kMaxPoints);
}

// The user pointer must have been stored as a qrObject pointer, since the cast back goes through
// that type. A null result tells the callback to do nothing, as while the sheet suppresses
// notifications.
qrSmartText* SmartTextOf(qrProperty* property, void* user) {
    if (!user || (property && property->GetSheet() && property->GetSheet()->NotificationsSuppressed()))
        return nullptr;
    return static_cast<qrSmartText*>(static_cast<qrObject*>(user));
}

} // namespace

qrSmartText::qrSmartText(qrObject* parent, std::string name) : qrTextBase(parent, std::move(name)) {}

qrSmartText::~qrSmartText() {
    ReleaseBitmapFont();
}

bool qrSmartText::IsA(std::string_view type) const {
    return type == "Text" || qrTextBase::IsA(type);
}

qrFontRenderer& qrSmartText::GetRenderer() {
    if (fontKind_ == kBitmapFont) return bitmapRenderer_;
    return nativeRenderer_;
}

// The bitmap renderer forgets the font together with the text's use of it: a font nobody
// counts may be purged.
void qrSmartText::ReleaseBitmapFont() {
    if (bitmapFont_ && qrAssetManager::Exists()) qrAssetManager::Instance()->ReleaseRef(bitmapFont_);
    bitmapFont_ = nullptr;
    bitmapRenderer_.SetFont(nullptr);
}

bool qrSmartText::SetFont(const std::string& name, int kind) {
    ReleaseBitmapFont();
    qrAssetManager* assets = qrAssetManager::Instance();
    // A kind other than kSystemFont tries the font assets first and turns to an installed face
    // when no entry has the name. An entry that does not yield a qrBitmapFont fails without that
    // second try.
    if (kind != kSystemFont && assets->HasEntry("Font", name, qrAssetManager::kAnyCatalog)) {
        fontKind_ = kBitmapFont;
        auto* font = dynamic_cast<qrBitmapFont*>(assets->GetAsset("Font", name));
        if (!font) return false;
        bitmapRenderer_.SetFont(font);
        fontName_ = font->GetName();
        assets->AddRef(font);
        bitmapFont_ = font;
    } else {
        fontKind_ = kSystemFont;
        const int points = ClampPoints(fontSize_);
        const bool same = nativeRenderer_.HasFont() && nativeRenderer_.GetFace() == name &&
                          nativeRenderer_.GetHeight() == points && nativeRenderer_.IsBold() == bold_ &&
                          nativeRenderer_.IsItalic() == italic_;
        if (!same) {
            // RecreateFont is called separately because the renderer's SetFont also returns false
            // for an unchanged description, which must not be taken for a failure when the font
            // has yet to be made.
            nativeRenderer_.SetFont(name, points, bold_, italic_, false);
            if (!nativeRenderer_.RecreateFont()) return false;
            // Made at the unscaled size: drawn at scale 1, and made again for the on-screen
            // size by the next update when that differs.
            nativeRenderer_.SetScale(1.0f);
            rasterScale_ = 1.0f;
        }
        fontName_ = name;
    }
    GetRenderer().SetColor(color_);
    Invalidate();
    return true;
}

void qrSmartText::SetBitmapFont(qrBitmapFont* font) {
    ReleaseBitmapFont();
    fontKind_ = kBitmapFont;
    bitmapFont_ = font;
    if (!font) return;
    bitmapRenderer_.SetFont(font);
    fontName_ = font->GetName();
    qrAssetManager::Instance()->AddRef(font);
}

bool qrSmartText::RecreateSystemFont() {
    if (fontKind_ != kSystemFont) return false;
    int points = ClampPoints(fontSize_);
    float scale = 1.0f;
    if (sizeToScale_) {
        const float d = qrTextRenderScale::OnScreen(*this);
        // Recorded before the font is made, so that after a failure Update does not try again on
        // each frame at the same scale.
        rasterScale_ = d;
        // Size 48 at an on-screen scale of 2 is rasterised at 96 and drawn at 96 / (2 * 96) = 0.5.
        // At scale 4 the exact 192 is clamped to 150 and drawn at 192 / (4 * 150) = 0.32, which
        // again comes to 48 before the on-screen scale. An exact size of 0 gets scale 0, which
        // also keeps a d of 0 out of the division.
        const int exact = TruncateToInt(d * static_cast<float>(points));
        points = ClampPoints(exact);
        scale = exact == 0 ? 0.0f : static_cast<float>(exact) / (d * static_cast<float>(points));
    }
    const float previousScale = nativeRenderer_.GetScale();
    nativeRenderer_.SetScale(scale);
    const bool unchanged = nativeRenderer_.GetFace() == fontName_ && nativeRenderer_.GetHeight() == points &&
                           nativeRenderer_.IsBold() == bold_ && nativeRenderer_.IsItalic() == italic_;
    if (unchanged) {
        // The same raster size drawn at another scale (the size is clamped): only the layout
        // changes, and it must, since line breaks are measured before the scale.
        if (!nativeRenderer_.HasFont() || nativeRenderer_.GetScale() == previousScale) return false;
        Invalidate();
        return true;
    }
    if (!nativeRenderer_.SetFont(fontName_, points, bold_, italic_, true)) return false;
    Invalidate();
    return true;
}

void qrSmartText::Invalidate() {
    GetRenderer().SetColor(color_);
    qrObject::Invalidate();
}

void qrSmartText::LayOutText(const std::string& displayText) {
    const WString wide = TextToLayoutWide(displayText);
    if (fontKind_ == kSystemFont) nativeRenderer_.PreloadText(wide);
    qrFontRenderer& renderer = GetRenderer();
    // Glyphs take the tint as their colour; without this a text loaded from XML would reveal
    // in the colour the renderer had before the tint was read.
    renderer.SetColor(color_);
    renderer.SetHorizontalAlignment(horizontalAlignment_);
    renderer.SetVerticalAlignment(trim_ ? verticalAlignment_ : 0);
    // Rounded up so that a fraction of the width is not lost: 120.2 gives a limit of 121. With
    // wrapping off, 0 is passed.
    renderer.SetWrapWidth(wrap_ ? TruncateToInt(std::ceil(size_.x)) : 0);
    renderer.SetWrapHeight(trim_ ? TruncateToInt(std::ceil(size_.y)) : 0);
    renderer.SetText(wide);
    float width = 0.0f;
    float height = 0.0f;
    renderer.GetExtent(width, height);
    // An axis without a limit takes its size from the content; a limited one keeps the size it was
    // given. Children and parent are told when at least one axis follows the content.
    if (!wrap_) size_.x = std::ceil(width);
    if (!trim_) size_.y = std::ceil(height);
    if (!wrap_ || !trim_) {
        if (relativeSize_) sizeDimension_.SetAbsoluteComponents(size_.x, size_.y, 0.0f, 0.0f);
        UpdateChildLayouts();
        NotifyParent();
    }
    glyphCount_ = renderer.GetGlyphCount();
}

void qrSmartText::ResolveRelativePivot() {
    if (relativePivot_) pivotDimension_.Resolve(pivot_, size_);
}

// Layout gives the glyphs the full tint, so during an animation they are hidden at once and the
// next Update shows those that progress_ has reached. The pivot comes last because it depends on
// size_, which the layout may change.
void qrSmartText::OnTextChanged(bool update) {
    LayOutText(displayText_);
    if (update || animation_ == kTextAnimationNone) Invalidate();
    if (animation_ != kTextAnimationNone && animating_) HideAllGlyphs();
    ResolveRelativePivot();
}

void qrSmartText::OnTextAppended(bool update) {
    const unsigned before = glyphCount_;
    LayOutText(displayText_);
    if (update || animation_ == kTextAnimationNone) Invalidate();
    // Progress is a share of the glyph count, so it is rescaled to keep the same glyphs shown: 20
    // revealed glyphs growing to 40 take it from 1.0 to 0.5. The count check avoids a division by
    // zero.
    if (animation_ != kTextAnimationNone && glyphCount_ != 0)
        progress_ = progress_ * static_cast<float>(before) / static_cast<float>(glyphCount_);
    ResolveRelativePivot();
}

void qrSmartText::HideAllGlyphs() {
    for (qrGlyph& glyph : GetRenderer().GetGlyphs()) {
        const auto eight = [](float c) { return static_cast<float>(qrColor::ComponentByte(c)) / 255.0f; };
        glyph.color = qrColor(eight(glyph.color.r), eight(glyph.color.g), eight(glyph.color.b), 0.0f);
    }
    Invalidate();
}

void qrSmartText::RevealAll() {
    for (qrGlyph& glyph : GetRenderer().GetGlyphs())
        glyph.color.a = 1.0f;
    Invalidate();
}

void qrSmartText::Update(float dt) {
    // The scale is compared first, so a frame without a change does no font work. A new font or
    // draw scale needs a new layout; the alphas of a running animation are written again below.
    if (fontKind_ == kSystemFont && sizeToScale_ && rasterScale_ != qrTextRenderScale::OnScreen(*this) &&
        RecreateSystemFont())
        OnTextChanged(true);
    // Read before the base update, so that if this step ends the animation, its final progress
    // still reaches the glyphs.
    const bool wasAnimating = animating_;
    qrTextBase::Update(dt);
    if (!wasAnimating) return;
    std::vector<qrGlyph>& glyphs = GetRenderer().GetGlyphs();
    if (glyphs.empty()) return;
    const float n = static_cast<float>(glyphs.size());
    const float p = progress_;
    switch (animation_) {
    case kTextAnimationTypewriter: {
        // The glyph at index shown is included: with 10 glyphs and p at 0.35, floor(3.5) is 3 and
        // glyphs 0 to 3 are visible. The first glyph is therefore visible from p 0.
        const float shown = std::floor(p * n);
        for (std::size_t i = 0; i < glyphs.size(); ++i)
            glyphs[i].color.a = static_cast<float>(i) <= shown ? 1.0f : 0.0f;
        break;
    }
    case kTextAnimationSimpleFade: {
        // With 10 glyphs and p at 0.35, glyphs 0 to 2 are full and glyph 3 gets (0.35 - 0.3) * 10
        // = 0.5. At p 1 whole is 10, past the last index, so no glyph is left partial.
        const int whole = TruncateToInt(p * n);
        const float part = (p - static_cast<float>(whole) / n) * n;
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            const int index = static_cast<int>(i);
            glyphs[i].color.a = index < whole ? 1.0f : index == whole ? part : 0.0f;
        }
        break;
    }
    case kTextAnimationSmoothFade: {
        // The fading edge is range_ glyphs wide and travels n + range steps, so that the last
        // glyph is full at p 1. With 10 glyphs, a range of 4 and p at 0.5, glyph 3 is full, glyph
        // 5 is at 0.5 and glyph 7 is still hidden.
        const float range = static_cast<float>(range_);
        for (std::size_t i = 0; i < glyphs.size(); ++i)
            glyphs[i].color.a = std::clamp((p * (n + range) - static_cast<float>(i)) / range, 0.0f, 1.0f);
        break;
    }
    default:
        return;
    }
    Invalidate();
}

void qrSmartText::OnResized(const qrVector2& size) {
    (void)size;
    qrFontRenderer& renderer = GetRenderer();
    renderer.SetHorizontalAlignment(horizontalAlignment_);
    renderer.SetVerticalAlignment(trim_ ? verticalAlignment_ : 0);
    // The size comes from content: truncated, then one more, saturating at the int range.
    renderer.SetWrapWidth(wrap_ ? TruncateToInt(TruncateToInt(size_.x) + 1.0) : 0);
    renderer.SetWrapHeight(trim_ ? TruncateToInt(TruncateToInt(size_.y) + 1.0) : 0);
    renderer.Reflow();
    Invalidate();
}

void qrSmartText::UpdateGeometry() {
    GetRenderer().BuildVertices();
}

void qrSmartText::DrawSelf() {
    if (!device_) return;
    GetRenderer().Draw(device_);
    // The device holds a reference to a bound texture; unbinding it keeps the last glyph texture
    // from being held after the draw.
    device_->SetTexture(0, nullptr);
}

void qrSmartText::RecreateDeviceResources() {
    bitmapRenderer_.Rebuild();
    // An installed font is made only for a text that uses one (or used one before).
    if (fontKind_ == kSystemFont || nativeRenderer_.HasFont()) nativeRenderer_.Rebuild();
    Invalidate();
}

void qrSmartText::MeasureText(qrRectF& out, const WString& text) {
    (void)text;
    float width = 0.0f;
    float height = 0.0f;
    GetRenderer().GetExtent(width, height);
    out = qrRectF{0.0f, 0.0f, width, height};
}

bool qrSmartText::Load(qrXML* cursor) {
    if (!cursor) return false;
    fontName_ = cursor->ReadString("font", "");
    fontSize_ = cursor->ReadInt("font-size", 48);
    bold_ = cursor->ReadBool("bold", false);
    italic_ = cursor->ReadBool("italic", false);
    sizeToScale_ = cursor->ReadBool("ideal", true);
    // The font is set before the base class loads its part, so that a layout done there has its
    // renderer ready. The colour is handed over again afterwards, since color_ may have changed by
    // then.
    if (!SetFont(fontName_, 0)) {
        qrDebug::Instance()->Error("Failed to load font: %s", fontName_.c_str());
        return false;
    }
    if (!qrTextBase::Load(cursor)) return false;
    GetRenderer().SetColor(color_);
    if (IsSizeUnset()) {
        GetRenderer().GetExtent(size_.x, size_.y);
        NotifyParent();
        UpdateChildLayouts();
    }
    Invalidate();
    return true;
}

bool qrSmartText::Save(qrXML* cursor, int flags) {
    if (!qrTextBase::Save(cursor, flags)) return false;
    cursor->WriteString("font", fontName_);
    // Size and style matter to an installed font alone. A false bold or italic and a true ideal
    // are left out, and the defaults in Load put them back.
    if (fontKind_ == kSystemFont) {
        cursor->WriteInt("font-size", fontSize_);
        cursor->WriteBoolIfTrue("bold", bold_);
        cursor->WriteBoolIfTrue("italic", italic_);
        cursor->WriteBoolIfFalse("ideal", sizeToScale_);
    }
    return true;
}

void qrSmartText::CollectAssets(qrAssetDependencies& assets) {
    if (bitmapFont_ && fontKind_ == kBitmapFont) {
        assets.AddAsset("Font", bitmapFont_->GetName());
        // The page textures are assets of their own, so they are listed beside the font that draws
        // from them.
        for (const auto& [page, texture] : bitmapFont_->GetPages())
            assets.AddAsset("Texture", texture);
    } else if (!fontName_.empty()) {
        assets.AddExternal("System font", fontName_);
    }
    qrObject::CollectAssets(assets);
}

void qrSmartText::BuildPropertySheet(qrPropertySheet* sheet) {
    if (!sheet) return;
    BuildNameProperty(sheet);
    sheet->AddTitle("Text");
    qrTextBase::BuildPropertySheet(sheet);
    BuildColorProperties(sheet);
    sheet->AddBool("Pixelate", &pixelated_);
    sheet->AddTitle("Animation");
    qrPropEnum* type = sheet->AddEnum("Type", &animation_);
    // The sheet edits animation_ directly, so the order of the choices has to follow the values
    // Update switches on.
    for (const char* choice : {"None", "Typewriter", "Simple fade", "Smooth fade"})
        type->AddChoice(choice);
    sheet->AddFloat("Speed", &speed_, 0.5f, FLT_MAX);
    BuildTransformProperties(sheet);
    BuildAppearanceProperties(sheet);
}

void qrSmartText::OnFontPropertyChanged(qrProperty* property, void* user) {
    qrSmartText* text = SmartTextOf(property, user);
    if (!text || !property) return;
    const int before = text->fontKind_;
    text->SetFont(property->GetString(), 0);
    text->OnTextChanged(true);
    // The sheet is notified when the text moved between a font asset and an installed font, not
    // when one asset replaced another.
    if ((before == kSystemFont) != (text->fontKind_ == kSystemFont) && property->GetSheet())
        property->GetSheet()->NotifyChanged();
}

void qrSmartText::OnFontStylePropertyChanged(qrProperty* property, void* user) {
    qrSmartText* text = SmartTextOf(property, user);
    if (!text) return;
    // The result is not needed: false can also mean that nothing changed, and the text is laid out
    // again either way.
    text->RecreateSystemFont();
    text->OnTextChanged(true);
}
