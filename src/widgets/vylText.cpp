// The story's rich text: its frame and the editor's sheets.
#include "widgets/vylText.h"

#include <cfloat>
#include <initializer_list>
#include <memory>
#include <utility>

#include "scene/properties/qrPropEnum.h"
#include "scene/properties/qrPropertySheet.h"
#include "story/editing/vylPropDynamicFontProvider.h"
#include "story/vylPropDynamic.h"

namespace {

// The point sizes an installed font may take in the editor.
constexpr int kMinFontSize = 4;
// Both sheets below pass the same two limits, so the full editor and the exposed properties accept
// the same sizes.
constexpr int kMaxFontSize = 150;

} // namespace

vylText::vylText() = default;

void vylText::Update(float dt) {
    // Comes before the base's frame, so that a text changed by a variable is already in place when
    // that frame runs.
    RefreshIfDirty();
    qrSmartText::Update(dt);
}

void vylText::BuildPropertySheet(qrPropertySheet* sheet) {
    if (!sheet) return;
    // The handlers receive this as a bare void*, which forgets its type. The cast fixes which
    // base's address is passed, and that can matter in a class with several bases.
    void* const self = static_cast<qrObject*>(this);
    BuildNameProperty(sheet);
    qrTextBase::BuildPropertySheet(sheet);
    sheet->AddTitle("Font");
    vylPropDynamic::AddTo(sheet, "Font", &fontName_, std::make_unique<vylPropDynamicFontProvider>(),
                          &OnFontPropertyChanged, self);
    // Size and style rows are offered for a system font only; with another kind of font the sheet
    // goes straight on to the animation.
    if (fontKind_ == kSystemFont) {
        sheet->AddInt("Size", &fontSize_, kMinFontSize, kMaxFontSize, &OnFontStylePropertyChanged, self);
        sheet->AddBool("Bold", &bold_, &OnFontStylePropertyChanged, self);
        sheet->AddBool("Italic", &italic_, &OnFontStylePropertyChanged, self);
        sheet->AddBool("Size to scale", &sizeToScale_, &OnFontStylePropertyChanged, self);
    }
    sheet->AddTitle("Animation");
    qrPropEnum* type = sheet->AddEnum("Type", &animation_);
    for (const char* choice : {"None", "Typewriter", "Simple fade", "Smooth fade"})
        type->AddChoice(choice);
    sheet->AddFloat("Speed", &speed_, 0.5f, FLT_MAX);
    sheet->AddBool("Pixelate", &pixelated_);
    BuildTransformProperties(sheet);
    BuildAppearanceProperties(sheet);
}

bool vylText::BuildExposedProperties(qrPropertySheet* sheet) {
    if (!sheet) return false;
    // Starts from the base's answer and is only ever raised to true, so the result tells whether
    // the base or this method added a row.
    bool added = qrSmartText::BuildExposedProperties(sheet);
    void* const self = static_cast<qrObject*>(this);
    const auto label = [this](const char* attribute) { return GetExposedLabel(attribute); };
    if (IsExposed("font")) {
        vylPropDynamic::AddTo(sheet, label("font"), &fontName_,
                              std::make_unique<vylPropDynamicFontProvider>(), &OnFontPropertyChanged, self);
        added = true;
    }
    // Being exposed is not enough: with another kind of font the size row is left out and does not
    // count as added.
    if (IsExposed("font-size") && fontKind_ == kSystemFont) {
        sheet->AddInt(label("font-size"), &fontSize_, kMinFontSize, kMaxFontSize, &OnFontStylePropertyChanged,
                      self);
        added = true;
    }
    // Pairs each exposed attribute with the field its row edits; another switch with the same
    // handler needs just one more entry. The "ideal" attribute stands for sizeToScale_.
    const std::pair<const char*, bool*> switches[] = {
        {"bold", &bold_}, {"italic", &italic_}, {"ideal", &sizeToScale_}};
    for (const auto& [attribute, field] : switches) {
        if (!IsExposed(attribute)) continue;
        sheet->AddBool(label(attribute), field, &OnFontStylePropertyChanged, self);
        added = true;
    }
    if (IsExposed("text")) {
        sheet->AddLongString(label("text"), &sourceText_, &OnTextPropertyChanged, self);
        added = true;
    }
    const std::pair<const char*, std::int32_t*> alignments[] = {{"align-x", &horizontalAlignment_},
                                                                {"align-y", &verticalAlignment_}};
    // One loop serves both axes; the field's address tells them apart when the words are chosen
    // below.
    for (const auto& [attribute, field] : alignments) {
        if (!IsExposed(attribute)) continue;
        qrPropEnum* choice = sheet->AddEnum(label(attribute), field, &OnLayoutPropertyChanged, self);
        // Named arrays: a list made inside the loop's range would be gone before the loop ran.
        static constexpr const char* kAcross[] = {"Left", "Center", "Right"};
        // Has to stay the same length as kAcross: the conditional below yields an array only when
        // both have the same type. With different lengths they would turn into pointers, which a
        // range-based loop cannot walk.
        static constexpr const char* kDown[] = {"Top", "Center", "Bottom"};
        for (const char* text : field == &horizontalAlignment_ ? kAcross : kDown)
            choice->AddChoice(text);
        added = true;
    }
    // These two report to the layout handler, as the alignments do, and not to the font style
    // handler used for bold and italic.
    const std::pair<const char*, bool*> layout[] = {{"wrap", &wrap_}, {"trim", &trim_}};
    for (const auto& [attribute, field] : layout) {
        if (!IsExposed(attribute)) continue;
        sheet->AddBool(label(attribute), field, &OnLayoutPropertyChanged, self);
        added = true;
    }
    return added;
}
