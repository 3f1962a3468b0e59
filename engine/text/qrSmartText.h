// "Text": the text object that lays its text out as single glyph quads, so each glyph can have
// its own colour, size and opacity. It reads colour and size markup, reveals its text glyph by
// glyph (typewriter, simple fade, smooth fade), and draws with a bitmap font asset or with an
// installed font (falling back to linked faces for missing characters). An installed font is
// rasterised at the text's on-screen size when "size to scale" is set, and made again whenever
// that size changes. The story's rich text derives from it; the font asset's preview is one.
#pragma once

#include <string>

#include "text/qrBitmapFontRenderer.h"
#include "text/qrNativeFontRenderer.h"
#include "text/qrTextBase.h"

class qrBitmapFont;

class qrSmartText : public qrTextBase {
public:
    static constexpr int kBitmapFont = 1;
    static constexpr int kSystemFont = 2;

    explicit qrSmartText(qrObject* parent = nullptr, std::string name = {});
    // Gives the text's use of its bitmap font back.
    ~qrSmartText() override;

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    bool IsA(std::string_view type) const override;
    const char* GetTypeName() const override { return "Text"; }
    void Update(float dt) override;
    // False (with "Failed to load font: %s" logged) when the font cannot be had.
    bool Load(qrXML* cursor) override;
    bool Save(qrXML* cursor, int flags) override;
    void CollectAssets(qrAssetDependencies& assets) override;
    void DrawSelf() override;
    void RecreateDeviceResources() override;
    void UpdateGeometry() override;
    void OnResized(const qrVector2& size) override;
    // Copies the tint into the renderer's colour and marks the object dirty.
    void Invalidate() override;
    // (0, 0, extent) of the last layout; the text argument is not used.
    void MeasureText(qrRectF& out, const WString& text) override;
    void OnTextChanged(bool update) override;
    void OnTextAppended(bool update) override;
    void RevealAll() override;

    // A "Font" asset of that name (unless kind is 2), else an installed face at the text's
    // size, bold and italic. False when neither can be had (the text then has no font).
    // The text is not laid out again here.
    bool SetFont(const std::string& name, int kind);
    // A bitmap font asset (null: none); no layout.
    void SetBitmapFont(qrBitmapFont* font);
    // Makes the installed font again for the current world scale x render scale (with size to
    // scale). False for a bitmap font, when nothing changed, or when the font cannot be made.
    bool RecreateSystemFont();
    // Every glyph hidden (alpha 0, colour reduced to 8 bits a channel).
    void HideAllGlyphs();

    // Callbacks of the story text's font properties; `user` is the text object.
    static void OnFontPropertyChanged(qrProperty* property, void* user);
    static void OnFontStylePropertyChanged(qrProperty* property, void* user);

    qrFontRenderer& GetRenderer();
    qrBitmapFontRenderer& GetBitmapRenderer() { return bitmapRenderer_; }
    qrNativeFontRenderer& GetNativeRenderer() { return nativeRenderer_; }
    qrBitmapFont* GetBitmapFont() const { return bitmapFont_; }
    const std::string& GetFontName() const { return fontName_; }
    int GetFontKind() const { return fontKind_; }
    int GetFontSize() const { return fontSize_; }
    void SetFontSize(int points) { fontSize_ = points; }
    bool IsBold() const { return bold_; }
    void SetBold(bool bold) { bold_ = bold; }
    bool IsItalic() const { return italic_; }
    void SetItalic(bool italic) { italic_ = italic; }
    bool GetSizeToScale() const { return sizeToScale_; }
    void SetSizeToScale(bool sizeToScale) { sizeToScale_ = sizeToScale; }
    float GetRasterScale() const { return rasterScale_; }
    unsigned GetGlyphCount() const { return glyphCount_; }

protected:
    void LayOutText(const std::string& displayText);
    void ReleaseBitmapFont();
    void ResolveRelativePivot();

    qrBitmapFontRenderer bitmapRenderer_;
    qrNativeFontRenderer nativeRenderer_;
    qrBitmapFont* bitmapFont_ = nullptr;
    std::string fontName_;
    int fontSize_ = 48;
    bool bold_ = false;
    bool italic_ = false;
    int fontKind_ = kBitmapFont;
    bool sizeToScale_ = true;
    float rasterScale_ = 1.0f;
    unsigned glyphCount_ = 0;
};
