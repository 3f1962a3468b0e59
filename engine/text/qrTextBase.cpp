// Text and reveal state of every text object, its XML attributes and its property entries,
// the most it keeps for its text, and the bound its layout is asked for first.
#include "text/qrTextBase.h"

#include "core/StringUtils.h"
#include "core/TextConversion.h"
#include "core/qrDebug.h"
#include "core/qrXML.h"
#include "render/qrDXVertexBuffer.h"
#include "scene/properties/qrPropEnum.h"
#include "scene/properties/qrPropLongString.h"
#include "scene/properties/qrPropertySheet.h"
#include "text/qrFontRenderBatch.h"
#include "text/qrGlyph.h"

namespace {

// 0, 1, 2 for the three names (any case); 0 for an empty text; `current` for anything else.
int AlignmentFrom(const std::string& text, const char* names[3], int current) {
    // Save writes no attribute for left or top, so an empty text has to reset the alignment to 0
    // rather than keep the current one.
    if (text.empty()) return 0;
    const std::string lower = ToLowerCopy(text);
    // The names must be given in lower case, as the text is lowered before the comparison:
    // "Center" gives 1, while an unknown word keeps the current value.
    for (int i = 0; i < 3; ++i)
        if (lower == names[i]) return i;
    return current;
}

// The same rules as for every sheet callback here: null while notifications are held back, and the
// cast goes through qrObject because that is the pointer the sheet was given.
qrTextBase* TextOf(qrProperty* property, void* user) {
    if (!user || (property && property->GetSheet() && property->GetSheet()->NotificationsSuppressed()))
        return nullptr;
    auto* text = static_cast<qrTextBase*>(static_cast<qrObject*>(user));
    return text;
}

} // namespace

// The result always has at least one unit more than the text has bytes, so it is never empty. Five
// ASCII letters give 6 units; a single two-byte character gives 1 unit and 2 NULs, 3 in all.
WString TextToLayoutWide(const std::string& text) {
    WString wide = Utf8ToWide(text);
    if (wide.size() < text.size() + 1) wide.resize(text.size() + 1, u'\0');
    return wide;
}

// An upper bound that TakeText multiplies by the text's length. A text class that comes to keep
// more for each character has to be counted here, or the common bound no longer holds.
std::size_t qrTextBase::MaxBytesPerTextByte() {
    // With two-byte units this is 2 x (1 + 1 + 4) = 12 bytes; the leading 2 is for strings that
    // have doubled their capacity.
    constexpr std::size_t kTexts = 2 * (sizeof(char) + sizeof(char) + 2 * sizeof(WChar));
    // A node of the set of line breaks, with what the heap adds to it.
    constexpr std::size_t kLineBreak = 64;
    constexpr std::size_t kVertices = 2 * qrFontRenderBatch::kVerticesPerGlyph * sizeof(qrDeviceVertex);
    return kTexts + sizeof(qrGlyph) + 2 * sizeof(qrGlyph*) + kLineBreak + kVertices;
}

// The division rounds down, so a text of exactly this length stays within the bound.
std::size_t qrTextBase::MaxLaidOutTextBytes() {
    return qrLaidOutText::Limit() / MaxBytesPerTextByte();
}

qrTextBase::qrTextBase(qrObject* parent, std::string name) : qrObject(parent, std::move(name)) {
    SetEditingFlags(GetEditingFlags() | kEditEdgeHandles);
}

qrTextBase::~qrTextBase() = default;

bool qrTextBase::IsA(std::string_view type) const {
    return type == "TextBase" || qrObject::IsA(type);
}

// Works on its own copies until the layout is admitted, so a refusal has nothing to undo. Taking
// the source by value also lets callers pass sourceText_ itself.
bool qrTextBase::TakeText(std::string source, bool appended, bool update) {
    const RunningScope running(this);
    std::string display = source;
    ExpandText(display);
    // The expanded text is what counts, not the source, since expansion can make it longer.
    if (!laidOut_.Admit(display.size() * MaxBytesPerTextByte(), name_)) {
        qrDebug::Instance()->Warning(
            "Text: \"%s\" is not given a text of %zu bytes: laying it out would take "
            "what the texts lay out together past %zu MB",
            name_.c_str(), display.size(), qrLaidOutText::Limit() >> 20);
        return false;
    }
    sourceText_ = std::move(source);
    displayText_ = std::move(display);
    OnTextTaken();
    if (appended)
        OnTextAppended(update);
    else
        OnTextChanged(update);
    return true;
}

bool qrTextBase::SetText(const std::string& text, bool update) {
    return TakeText(text, false, update);
}

// The joined source goes through TakeText as a whole, so the older part is expanded again too, and
// the bound is tested for the full length and not just for what was added.
bool qrTextBase::AppendText(const std::string& text, bool newLine, bool update) {
    std::string source = sourceText_;
    if (newLine && !source.empty() && source.back() != '\n') source += '\n';
    source += text;
    return TakeText(std::move(source), true, update);
}

// Forced on an empty text, the reveal is marked as running but waits at 0, as Update does not
// advance it until there is text to show.
void qrTextBase::StartAnimation(bool force) {
    if (animation_ == kTextAnimationNone || (displayText_.empty() && !force)) return;
    progress_ = 0.0f;
    animating_ = true;
}

void qrTextBase::ResumeAnimation() {
    if (animation_ != kTextAnimationNone) animating_ = true;
}

void qrTextBase::FinishAnimation() {
    progress_ = 1.0f;
    animating_ = false;
    RevealAll();
}

void qrTextBase::Update(float dt) {
    qrObject::Update(dt);
    // An empty text would mean a division by zero below.
    if (!animating_ || displayText_.empty()) return;
    // The speed is in bytes of display text per unit of dt. At speed 20, a text of 100 bytes gains
    // 0.01 for a dt of 0.05 and is complete after 5 units; a speed of 0 holds it where it is.
    progress_ += dt * speed_ / static_cast<float>(displayText_.size());
    if (progress_ >= 1.0f) {
        progress_ = 1.0f;
        animating_ = false;
        RevealAll();
    }
}

bool qrTextBase::Load(qrXML* cursor) {
    if (!cursor) return false;
    // The layout comes before the common attributes: a trait loaded with them may set the text
    // (a saved game's caption), and laid out without them it would take the text's own extent
    // as its size and wrap its last word out of the box.
    if (cursor->HasAttribute("fit")) {
        wrap_ = cursor->ReadBool("fit", false);
        trim_ = wrap_;
    } else {
        wrap_ = cursor->ReadBool("wrap", false);
        trim_ = cursor->ReadBool("trim", true);
    }
    // A stored size is a box to break lines in, so it turns wrapping on whatever was read above;
    // trim_ stays as read.
    if (cursor->HasAttribute("size")) wrap_ = true;
    static const char* horizontal[3] = {"left", "center", "right"};
    static const char* vertical[3] = {"top", "center", "bottom"};
    horizontalAlignment_ = AlignmentFrom(cursor->ReadString("align-x", ""), horizontal, horizontalAlignment_);
    verticalAlignment_ = AlignmentFrom(cursor->ReadString("align-y", ""), vertical, verticalAlignment_);
    // A refused text leaves the object the one it had before.
    std::string had = std::move(sourceText_);
    // Stored before the common attributes load, and read again by TakeText after them, so a text
    // that a trait sets in between is the one kept.
    sourceText_ = cursor->ReadString("text", "");
    if (!qrObject::Load(cursor)) return false;
    animation_ = cursor->ReadInt("animation", 0);
    speed_ = cursor->ReadFloat("speed", 0.0f);
    if (!TakeText(sourceText_, false, true)) sourceText_ = std::move(had);
    // Save writes these only for a saved game in the middle of a reveal. The range is kept at 1 or
    // more: a missing or negative one becomes 1.
    if (cursor->HasAttribute("animating")) {
        animating_ = cursor->ReadBool("animating", false);
        progress_ = cursor->ReadFloat("counter", 0.0f);
        const int range = cursor->ReadInt("range", 0);
        range_ = range <= 1 ? 1 : range;
    }
    return true;
}

bool qrTextBase::Save(qrXML* cursor, int flags) {
    if (!cursor || !qrObject::Save(cursor, flags)) return false;
    // The source is saved, not the display text, so loading expands it afresh.
    cursor->WriteString("text", sourceText_);
    // Both are written even when false, because a missing "trim" loads as true.
    cursor->WriteBool("wrap", wrap_);
    cursor->WriteBool("trim", trim_);
    if (horizontalAlignment_ == 1) cursor->WriteString("align-x", "center");
    if (horizontalAlignment_ == 2) cursor->WriteString("align-x", "right");
    if (verticalAlignment_ == 1) cursor->WriteString("align-y", "center");
    if (verticalAlignment_ == 2) cursor->WriteString("align-y", "bottom");
    cursor->WriteInt("animation", animation_);
    cursor->WriteFloat("speed", speed_);
    if (flags == kSaveGame && animating_) {
        cursor->WriteString("animating", "true");
        cursor->WriteFloat("counter", progress_);
        cursor->WriteInt("range", range_);
    }
    return true;
}

// While the flag is set both callbacks return at once, so adding the entries cannot set off a
// layout.
void qrTextBase::BuildPropertySheet(qrPropertySheet* sheet) {
    if (!sheet) return;
    buildingSheet_ = true;
    sheet->AddTitle("Text");
    sheet->AddLongString("Text", &sourceText_, &qrTextBase::OnTextPropertyChanged,
                         static_cast<qrObject*>(this));
    qrPropEnum* horizontal =
        sheet->AddEnum("Horizontal alignment", &horizontalAlignment_, &qrTextBase::OnLayoutPropertyChanged,
                       static_cast<qrObject*>(this));
    // The index of a choice is the alignment value stored, so the order must stay 0, 1, 2 as in
    // Load.
    for (const char* choice : {"Left", "Center", "Right"})
        horizontal->AddChoice(choice);
    qrPropEnum* vertical = sheet->AddEnum("Vertical alignment", &verticalAlignment_,
                                          &qrTextBase::OnLayoutPropertyChanged, static_cast<qrObject*>(this));
    for (const char* choice : {"Top", "Center", "Bottom"})
        vertical->AddChoice(choice);
    sheet->AddBool("Wrap", &wrap_, &qrTextBase::OnLayoutPropertyChanged, static_cast<qrObject*>(this));
    sheet->AddBool("Trim", &trim_, &qrTextBase::OnLayoutPropertyChanged, static_cast<qrObject*>(this));
    buildingSheet_ = false;
}

void qrTextBase::OnTextPropertyChanged(qrProperty* property, void* user) {
    qrTextBase* text = TextOf(property, user);
    if (!text || text->buildingSheet_) return;
    // The sheet has edited sourceText_ in place; SetText brings the display text and the layout in
    // line with it.
    text->SetText(text->sourceText_, true);
}

void qrTextBase::OnLayoutPropertyChanged(qrProperty* property, void* user) {
    qrTextBase* text = TextOf(property, user);
    if (!text || text->buildingSheet_) return;
    // The text itself is the same, so it is laid out directly, without being expanded or admitted
    // again.
    text->OnTextChanged(true);
}
