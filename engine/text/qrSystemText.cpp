// System-font text: the font made for the on-screen scale, DrawText through the font's sprite
// at the object's place on the view, the effect passes, its XML and property entries.
#include "text/qrSystemText.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "core/StringUtils.h"
#include "core/qrDebug.h"
#include "core/qrXML.h"
#include "platform/d3d9/d3dx9.h"
#include "render/qrDXFont.h"
#include "render/qrDirectXDevice.h"
#include "scene/properties/qrPropColor.h"
#include "scene/properties/qrPropEnum.h"
#include "scene/properties/qrPropFloat.h"
#include "scene/properties/qrPropStringEnum.h"
#include "scene/properties/qrPropertySheet.h"
#include "text/qrSystemFontList.h"
#include "text/qrTextRenderScale.h"

namespace {

// RecreateFont multiplies this by the on-screen scale: a scale of 1.5 gives a font of 72 points,
// and MeasureText divides the same scale out of the pixels again.
constexpr int kRasterPoints = 48;

struct Offset {
    int dx, dy;
};
// The offsets are whole target pixels added after the position is worked out, so an effect keeps
// its width whatever the object's scale. Positive values go right and down.
constexpr Offset kShadow[] = {{2, 2}};
constexpr Offset kBorder[] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
constexpr Offset kThickBorder[] = {{-2, -1}, {-1, -2}, {1, -2}, {2, -1}, {2, 1}, {1, 2}, {-1, 2}, {-2, 1}};

// Gives the callbacks their object, or null when there is nothing to act on: no user pointer, or a
// sheet that holds its notifications back. The pointer went into the sheet as a qrObject*, so it
// has to come out of void* as one before the cast down.
qrSystemText* SystemTextOf(qrProperty* property, void* user) {
    if (!user || (property && property->GetSheet() && property->GetSheet()->NotificationsSuppressed()))
        return nullptr;
    return static_cast<qrSystemText*>(static_cast<qrObject*>(user));
}

} // namespace

// RecreateFont uses the device singleton without testing it, so the device must exist before the
// first system text is constructed.
qrSystemText::qrSystemText(qrObject* parent, std::string name) : qrTextBase(parent, std::move(name)) {
    SetEditingFlags(GetEditingFlags() | kEditNoRotate | kEditNoPivot);
    RecreateFont();
}

qrSystemText::~qrSystemText() {
    DeleteFont();
}

bool qrSystemText::IsA(std::string_view type) const {
    return type == "SystemText" || qrTextBase::IsA(type);
}

// The observer is removed before the delete, so the object is not called back about a font it is
// deleting itself. Calling this without a font does nothing.
void qrSystemText::DeleteFont() {
    if (!font_) return;
    font_->RemoveObserver(this);
    delete font_;
    font_ = nullptr;
}

// The scale is recorded before the font is tried, so after a failure Update does not try again
// each frame, but only once the scale differs. An existing font is remade in place and keeps its
// observer; only a newly created one needs AddObserver.
void qrSystemText::RecreateFont() {
    rasterScale_ = qrTextRenderScale::OnScreen(*this);
    // The product is truncated to whole points: a scale of 1.33 gives 63.84 and so a font of 63
    // points.
    const int points = fixedSize_ ? fixedPointSize_ : TruncateToInt(rasterScale_ * kRasterPoints);
    qrDirectXDevice* device = qrDirectXDevice::Instance();
    if (font_) {
        if (font_->Remake(device->GetDevice(), face_, points, bold_, italic_)) return;
        qrDebug::Instance()->Error("Failed to create font (%s)", name_.c_str());
        DeleteFont();
        return;
    }
    font_ = device->CreateFont(face_, points, bold_, italic_);
    if (font_)
        font_->AddObserver(this);
    else
        qrDebug::Instance()->Error("Failed to create font (%s)", name_.c_str());
}

// Only the pointer is dropped here: the font is already being destroyed by someone else, so a
// delete would be a second one.
void qrSystemText::OnResourceDestroyed(qrHardwareResource* resource) {
    if (resource == font_) font_ = nullptr;
}

void qrSystemText::OnResourceRestored(qrHardwareResource* resource) {
    if (resource == font_) RecreateFont();
}

void qrSystemText::RefreshFontScale() {
    OnTextChanged(true);
    if (qrTextRenderScale::OnScreen(*this) != rasterScale_) RecreateFont();
}

void qrSystemText::OnDeviceReset() {
    RecreateFont();
    qrObject::OnDeviceReset();
}

// The extent is empty without a font. DT_CALCRECT measures without drawing, and since DT_WORDBREAK
// is not given, only line breaks in the text itself start new lines. The count of -1 stops at the
// first NUL, so the padding from TextToLayoutWide adds no width.
void qrSystemText::MeasureText(qrRectF& out, const WString& text) {
    out = qrRectF{};
    if (!font_ || !font_->GetFont() || !font_->GetSprite()) return;
    RECT rect{0, 0, 0, 0};
    font_->GetFont()->DrawTextW(font_->GetSprite(), text.c_str(), -1, &rect, DT_CALCRECT, 0xFFFFFFFF);
    float width = static_cast<float>(rect.right - rect.left);
    float height = static_cast<float>(rect.bottom - rect.top);
    // The font was rasterised for the screen, so its pixels are turned back into object units: 300
    // pixels at a scale of 1.5 are 200 units. With a fixed point size the pixels are taken as they
    // are.
    if (!fixedSize_) {
        const float scale = qrTextRenderScale::OnScreen(*this);
        width /= scale;
        height /= scale;
    }
    out = qrRectF{position_.x, position_.y, position_.x + width, position_.y + height};
}

void qrSystemText::OnTextChanged(bool update) {
    (void)update;
    wideText_ = TextToLayoutWide(displayText_);
    // Without wrapping the size follows the text. With it, the size belongs to the object and is
    // the box the words break in, so it must not be overwritten here.
    if (!wrap_) {
        qrRectF extent;
        MeasureText(extent, wideText_);
        SetSizeXY(std::fabs(extent.right - extent.left) + 1.0f, std::fabs(extent.bottom - extent.top) + 1.0f);
    }
    // Loads the glyphs ahead of the first draw.
    if (font_ && font_->GetFont()) font_->GetFont()->PreloadTextW(wideText_.c_str(), -1);
}

// Rescales the progress so that the same number of units stays revealed. With 10 units at 0.5, 5
// are shown; when the text grows to 20 units the progress becomes 0.25, still 5. The old length
// has to be read before wideText_ is replaced.
void qrSystemText::OnTextAppended(bool update) {
    const std::size_t before = wideText_.size();
    wideText_ = TextToLayoutWide(displayText_);
    if (animation_ != kTextAnimationNone && !wideText_.empty())
        progress_ = progress_ * static_cast<float>(before) / static_cast<float>(wideText_.size());
    OnTextChanged(update);
}

// The base moves the progress first, and the revealed part is cut from the new value: 0.5 of 21
// units shows 10. When the base ends the reveal it clears animating_, the cut is skipped, and
// DrawTextAt goes over to the whole text.
void qrSystemText::Update(float dt) {
    qrTextBase::Update(dt);
    if (animating_ && animation_ == kTextAnimationTypewriter) {
        const auto shown = static_cast<std::size_t>(progress_ * static_cast<float>(wideText_.size()));
        // Into the buffer kept from the last frame: a reveal allocates nothing per frame.
        revealedText_.assign(wideText_, 0, std::min(shown, wideText_.size()));
    }
    // The comparison is exact, so the slightest change of scale makes the font again.
    if (qrTextRenderScale::OnScreen(*this) != rasterScale_) RecreateFont();
}

void qrSystemText::DrawSelf() {
    if (!font_) return;
    qrColor color = color_;
    // A listed colour replaces the tint, but its opacity is multiplied by the tint's: 0.8 with 0.5
    // draws at 0.4.
    if (!colorList_.empty()) {
        color = colorList_.front();
        color.a *= color_.a;
    }
    // The effect copies are drawn before the text itself, which then covers their middle and
    // leaves only the offset edges visible. An outline costs nine text draws instead of one.
    if (effect_ == kEffectShadow)
        for (const Offset& o : kShadow)
            DrawTextAt(o.dx, o.dy, effectColor_);
    if (effect_ == kEffectBorder)
        for (const Offset& o : kBorder)
            DrawTextAt(o.dx, o.dy, effectColor_);
    if (effect_ == kEffectThickBorder)
        for (const Offset& o : kThickBorder)
            DrawTextAt(o.dx, o.dy, effectColor_);
    DrawTextAt(0, 0, color);
}

void qrSystemText::DrawTextAt(int dx, int dy, const qrColor& color) {
    if (!font_ || !font_->GetFont() || !font_->GetSprite() || !device_) return;
    int viewWidth = 0;
    int viewHeight = 0;
    // World coordinates count from the middle of the view. In a view of 1280 x 720 a world
    // position of (100, -50) becomes pixel (740, 310).
    qrDirectXDevice::Instance()->GetViewSize(viewWidth, viewHeight);
    const qrVector2 world = GetWorldPosition();
    // Positions and sizes come from content: each part is truncated as an int, the sums are
    // taken wide and the rectangle saturates at the int range.
    double x = static_cast<double>(viewWidth / 2 + dx) + TruncateToInt(world.x);
    double y = static_cast<double>(viewHeight / 2 + dy) + TruncateToInt(world.y);
    if (relativePivot_) {
        qrVector2 pivot;
        pivotDimension_.Resolve(pivot, size_);
        x -= TruncateToInt(pivot.x);
        y -= TruncateToInt(pivot.y);
    }
    // Words break at the rectangle even when wrap_ is off; there the size measured in
    // OnTextChanged, with its extra unit, keeps the lines whole. Alignment 0 adds no flag and
    // means left or top.
    DWORD format = DT_WORDBREAK;
    if (horizontalAlignment_ == 1) format |= DT_CENTER;
    if (horizontalAlignment_ == 2) format |= DT_RIGHT;
    if (verticalAlignment_ == 1) format |= DT_VCENTER;
    if (verticalAlignment_ == 2) format |= DT_BOTTOM;
    // A fixed-size font was measured in plain pixels, so its box is not scaled either.
    const float scale = fixedSize_ ? 1.0f : GetWorldScale();
    RECT rect;
    rect.left = TruncateToInt(x);
    rect.top = TruncateToInt(y);
    // The added pixel makes up for the fraction the truncation drops, so the last word still fits:
    // a size of 201 at a scale of 1.5 is 301.5, cut to 301, and the box is 302 wide.
    rect.right = TruncateToInt(x + TruncateToInt(scale * size_.x) + 1);
    rect.bottom = TruncateToInt(y + TruncateToInt(scale * size_.y) + 1);
    const bool typing = animating_ && animation_ == kTextAnimationTypewriter;
    const WString& text = typing ? revealedText_ : wideText_;
    // The depth test is off while the sprite draws; its previous setting comes back after.
    DWORD depth = TRUE;
    device_->GetRenderState(D3DRS_ZENABLE, &depth);
    device_->SetRenderState(D3DRS_ZENABLE, FALSE);
    ID3DXSprite* sprite = font_->GetSprite();
    // Each call has its own Begin and End. Sorting by texture may reorder what is inside one
    // batch, so sharing a batch could put effect copies over the text.
    sprite->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_SORT_TEXTURE);
    font_->GetFont()->DrawTextW(sprite, text.c_str(), -1, &rect, format, color.ToARGB());
    sprite->End();
    device_->SetRenderState(D3DRS_ZENABLE, depth);
}

// The font is made before the base loads, because the base sets the text, and laying that out
// measures it with this font.
bool qrSystemText::Load(qrXML* cursor) {
    if (!cursor) return false;
    face_ = cursor->ReadString("font", "");
    bold_ = cursor->ReadBool("bold", false);
    italic_ = cursor->ReadBool("italic", false);
    effect_ = cursor->ReadInt("style", 0);
    // When the attribute is missing the effect colour is fully transparent, unlike the opaque
    // black of a new object, so the effect does not show.
    effectColor_ = cursor->ReadColor("border", qrColor(0.0f, 0.0f, 0.0f, 0.0f));
    RecreateFont();
    if (!qrTextBase::Load(cursor)) return false;
    // Replaces the size that the base's text layout has just set. A "size" attribute turns wrap_
    // on in the base, so a stored size never gets here.
    if (!wrap_) {
        wideText_ = TextToLayoutWide(displayText_);
        qrRectF extent;
        MeasureText(extent, wideText_);
        SetSizeXY((std::fabs(extent.right - extent.left) + 1.0f) * scale_,
                  (std::fabs(extent.bottom - extent.top) + 1.0f) * scale_);
    }
    return true;
}

bool qrSystemText::Save(qrXML* cursor, int flags) {
    if (!cursor) return false;
    cursor->WriteString("font", face_);
    cursor->WriteBoolIfTrue("bold", bold_);
    cursor->WriteBoolIfTrue("italic", italic_);
    cursor->WriteInt("style", effect_);
    cursor->WriteColor("border", effectColor_);
    return qrTextBase::Save(cursor, flags);
}

// The sheet edits copies of the face, styles and effect. The callbacks compare them with the
// values in use, skip a notification that changed nothing, and apply the rest.
void qrSystemText::BuildPropertySheet(qrPropertySheet* sheet) {
    if (!sheet) return;
    editFace_ = face_;
    editBold_ = bold_;
    editItalic_ = italic_;
    editEffect_ = effect_;
    void* self = static_cast<qrObject*>(this);
    BuildNameProperty(sheet);
    sheet->AddTitle("Text (Native)");
    qrPropStringEnum* font =
        sheet->AddStringEnum("Font", &editFace_, &qrSystemText::OnFontPropertyChanged, self);
    for (const std::string& face : GetSystemFontList())
        font->AddChoice(face);
    qrTextBase::BuildPropertySheet(sheet);
    BuildColorProperties(sheet);
    sheet->RemovePropertyByLabel("Blending", true); // the sprite does not use the blending
    BuildAppearanceProperties(sheet);
    sheet->AddTitle("Style");
    sheet->AddBool("Bold", &editBold_, &qrSystemText::OnFontPropertyChanged, self);
    sheet->AddBool("Italic", &editItalic_, &qrSystemText::OnFontPropertyChanged, self);
    qrPropEnum* effect = sheet->AddEnum("Effect", &editEffect_, &qrSystemText::OnEffectPropertyChanged, self);
    // The order has to match the kEffect constants, since the index of the choice is the value
    // stored: "Border" is 2.
    for (const char* choice : {"None", "Shadow", "Border", "Thick border"})
        effect->AddChoice(choice);
    // The row is decided when the sheet is built, so it depends on the effect chosen at that
    // moment.
    if (editEffect_ > 0) sheet->AddColor("Color", &effectColor_);
    sheet->AddTitle("Animation");
    qrPropEnum* type = sheet->AddEnum("Type", &animation_);
    for (const char* choice : {"None", "Typewriter"})
        type->AddChoice(choice);
    sheet->AddFloat("Speed", &speed_, 0.5f, FLT_MAX);
    BuildTransformProperties(sheet);
}

void qrSystemText::OnFontPropertyChanged(qrProperty* property, void* user) {
    qrSystemText* text = SystemTextOf(property, user);
    if (!text) return;
    if (text->editFace_ == text->face_ && text->editBold_ == text->bold_ &&
        text->editItalic_ == text->italic_)
        return;
    text->face_ = text->editFace_;
    text->bold_ = text->editBold_;
    text->italic_ = text->editItalic_;
    // The font comes before the text: SetText lays the text out again, and the size must be
    // measured with the new face.
    text->RecreateFont();
    text->SetText(text->sourceText_, true);
}

// An effect changes neither the font nor the measured size, so nothing is laid out again; the
// sheet is told instead.
void qrSystemText::OnEffectPropertyChanged(qrProperty* property, void* user) {
    qrSystemText* text = SystemTextOf(property, user);
    if (!text || text->editEffect_ == text->effect_) return;
    text->effect_ = text->editEffect_;
    if (property && property->GetSheet()) property->GetSheet()->NotifyChanged();
}
