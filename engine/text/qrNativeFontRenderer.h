// The font renderer of installed fonts: glyph images from a Direct3D font's glyph cache, glyph
// indices, coverage and extents through the font's device context, kerning read in place from
// the table its face keeps (no copy per layout). A character the face lacks is taken from the
// faces the face links to (fontconfig's fallback order), each made once at the same size and
// style and kept until the font is made again, as is the knowledge that none of them has a
// character. Kerning moves a glyph's quad but not the pen.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/win32/FontFace.h"
#include "platform/win32/wingdi.h"
#include "render/qrHardwareResource.h"
#include "text/qrFontRenderer.h"

class qrDXFont;

class qrNativeFontRenderer : public qrFontRenderer, public qrObserver<qrHardwareResource> {
public:
    qrNativeFontRenderer() = default;
    ~qrNativeFontRenderer() override;

    // Stores the description; false when nothing changed (and then nothing else happens),
    // else the result of RecreateFont when makeNow is set, else true.
    bool SetFont(const std::string& face, int height, bool bold, bool italic, bool makeNow);
    // Makes the font anew from the description (the fallback fonts are dropped). The glyphs laid
    // out with the previous font are dropped as well: their images went with it. False (and no
    // font) when it cannot be made.
    bool RecreateFont();
    void PreloadText(const WString& text);
    // Makes the font again and lays the stored text out with it.
    void Rebuild() override;

    bool HasFont() const { return primary_ != nullptr; }
    qrDXFont* GetPrimaryFont() const { return primary_; }
    const std::string& GetFace() const { return face_; }
    int GetHeight() const { return height_; }
    bool IsBold() const { return bold_; }
    bool IsItalic() const { return italic_; }
    int GetLineHeight() const { return lineHeight_; }
    std::size_t GetFallbackFontCount() const { return fallbacks_.size(); }
    const std::string& GetLastFallbackFace() const { return lastFallbackFace_; }

    void OnResourceDestroyed(qrHardwareResource* resource) override;
    void OnResourceReleased(qrHardwareResource* resource) override;
    void OnResourceLost(qrHardwareResource* resource) override;
    void OnResourceRestored(qrHardwareResource* resource) override;

protected:
    void LoadKerningPairs(std::vector<qrGlyph>& glyphs) override;
    bool GetGlyph(qrGlyph& glyph, WChar previous) override;
    void FreeKerningPairs(std::vector<qrGlyph>& glyphs) override;

private:
    qrDXFont* FindFallbackFont(const std::string& face, WChar character);
    qrDXFont* WalkFallbackFonts(const std::string& face, WChar character);
    qrDXFont* GetFontForFace(const std::string& face, WChar character);
    static bool HasGlyph(qrDXFont* font, WChar character);
    void DeleteFallbackFonts();
    bool IsOwnFont(qrHardwareResource* resource) const;

    qrDXFont* primary_ = nullptr;
    std::map<std::string, qrDXFont*> fallbacks_; // by lower-case face
    // Characters that neither a face nor any face it links to has, with the face: looked for
    // once until the fonts are made again, not at every character of every layout.
    std::set<std::pair<std::string, WChar>> missing_;
    bool bold_ = false;
    bool italic_ = false;
    int height_ = 14; // points
    std::string face_;
    // The primary face's kerning table while a text is laid out (the face keeps it, shared by
    // every text of its font): sorted by first, then second character.
    const std::vector<win32::FaceKerningPair>* kerningPairs_ = nullptr;
    int lineHeight_ = 0;
    std::string lastFallbackFace_;
};
