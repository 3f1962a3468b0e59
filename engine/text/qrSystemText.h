// "SystemText": the whole text drawn with one installed font through a Direct3D font and its
// sprite, which break the lines (word break inside the object's rectangle) and align them. No
// markup; effects are a drop shadow or a one- or two-pixel outline in a second colour; the
// only reveal is the typewriter. The font is rasterised at 48 points times the on-screen scale
// (world scale x render scale), so it stays sharp when scaled, unless an owner fixes the point
// size. Drawn in target pixels: the object's rotation does not apply.
#pragma once

#include <list>
#include <string>

#include "core/qrColor.h"
#include "render/qrHardwareResource.h"
#include "text/qrTextBase.h"

class qrDXFont;

class qrSystemText : public qrTextBase, public qrObserver<qrHardwareResource> {
public:
    static constexpr int kEffectNone = 0;
    static constexpr int kEffectShadow = 1;
    static constexpr int kEffectBorder = 2;
    static constexpr int kEffectThickBorder = 3;

    // Makes the font ("Arial", scaled 48 points) at once.
    explicit qrSystemText(qrObject* parent = nullptr, std::string name = {});
    ~qrSystemText() override;

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    bool IsA(std::string_view type) const override;
    const char* GetTypeName() const override { return "SystemText"; }
    void Update(float dt) override;
    bool Load(qrXML* cursor) override;
    bool Save(qrXML* cursor, int flags) override;
    void OnDeviceReset() override;
    void DrawSelf() override;
    // The text's extent in the object's own units, at the object's position.
    void MeasureText(qrRectF& out, const WString& text) override;
    void OnTextChanged(bool update) override;
    void OnTextAppended(bool update) override;
    // Lays the text out again, and makes the font again when the on-screen scale changed.
    virtual void RefreshFontScale();

    void OnResourceDestroyed(qrHardwareResource* resource) override;
    void OnResourceRestored(qrHardwareResource* resource) override;

    // Makes the font for the face, style and on-screen scale (or the fixed point size). A font
    // that cannot be made logs "Failed to create font (%s)"; the text then draws nothing.
    void RecreateFont();

    const std::string& GetFace() const { return face_; }
    void SetFace(const std::string& face) { face_ = face; }
    bool IsBold() const { return bold_; }
    void SetBold(bool bold) { bold_ = bold; }
    bool IsItalic() const { return italic_; }
    void SetItalic(bool italic) { italic_ = italic; }
    int GetEffect() const { return effect_; }
    void SetEffect(int effect) { effect_ = effect; }
    const qrColor& GetEffectColor() const { return effectColor_; }
    void SetEffectColor(const qrColor& color) { effectColor_ = color; }
    bool HasFixedSize() const { return fixedSize_; }
    // With fixed size the font is made at `points` whatever the scale (takes effect at the
    // next RecreateFont).
    void SetFixedSize(bool fixed, int points) {
        fixedSize_ = fixed;
        fixedPointSize_ = points;
    }
    int GetFixedPointSize() const { return fixedPointSize_; }
    float GetRasterScale() const { return rasterScale_; }
    qrDXFont* GetFont() const { return font_; }
    const WString& GetWideText() const { return wideText_; }
    const WString& GetRevealedText() const { return revealedText_; }
    // Colours for the text in place of the tint's: the front one draws, faded with the
    // object's opacity; empty, the tint draws. The story's dialogue sets a speaker's colour here.
    std::list<qrColor>& GetColorList() { return colorList_; }
    const std::list<qrColor>& GetColorList() const { return colorList_; }

    static void OnFontPropertyChanged(qrProperty* property, void* user);
    static void OnEffectPropertyChanged(qrProperty* property, void* user);

protected:
    // Draws the text (or its revealed part) at a pixel offset in one colour.
    void DrawTextAt(int dx, int dy, const qrColor& color);
    void DeleteFont();

    std::string face_ = "Arial";
    bool bold_ = false;
    bool italic_ = false;
    std::string editFace_;
    bool editBold_ = false;
    bool editItalic_ = false;
    std::int32_t editEffect_ = kEffectNone;
    std::int32_t effect_ = kEffectNone;
    qrColor effectColor_{0.0f, 0.0f, 0.0f, 1.0f};
    float rasterScale_ = 1.0f;
    bool fixedSize_ = false;
    int fixedPointSize_ = 14;
    qrDXFont* font_ = nullptr;
    WString wideText_;
    WString revealedText_;
    std::list<qrColor> colorList_;
};
