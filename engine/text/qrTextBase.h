// The base of every text object: the text as set by its callers (the source text) and as shown
// (the display text, after the object's own expansion step), the layout options (wrap, trim,
// horizontal and vertical alignment) and the reveal that makes the text appear over time. It
// owns no font and draws nothing: measuring, layout and drawing belong to the subclasses (the
// glyph-quad text "Text" and the system-font text "SystemText"). Not registered as an object
// type itself. What its layout takes is counted with every other text's, within one bound
// (qrLaidOutText). Window's thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/qrMath.h"
#include "platform/win32/WideString.h"
#include "scene/objects/qrTextHolder.h"
#include "scene/qrObject.h"
#include "text/qrLaidOutText.h"

// How the text appears: at once, glyph after glyph, one glyph fading in at a time, or a soft
// edge `range` glyphs wide sweeping over the text.
enum qrTextAnimation : std::int32_t {
    kTextAnimationNone = 0,
    kTextAnimationTypewriter = 1,
    kTextAnimationSimpleFade = 2,
    kTextAnimationSmoothFade = 3,
};

// The UTF-16 form the layouts read: the converted characters followed by NULs up to the UTF-8
// byte length + 1 code units (the reveal of system text counts these units).
WString TextToLayoutWide(const std::string& text);

class qrTextBase : public qrObject, public qrTextHolder {
public:
    explicit qrTextBase(qrObject* parent = nullptr, std::string name = {});
    ~qrTextBase() override;

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    bool IsA(std::string_view type) const override;
    const char* GetTypeName() const override { return "TextBase"; }
    // The object's update, then the reveal's progress (by bytes of the display text).
    void Update(float dt) override;
    bool Load(qrXML* cursor) override;
    bool Save(qrXML* cursor, int flags) override;

    // At most what a text object keeps for each byte of its text: the source and display texts
    // and two UTF-16 forms of it, each up to twice as long as it holds (strings grow by
    // doubling); and for each UTF-16 unit (one a byte at most) its glyph record, its place in a
    // batch (doubling too), a line break, and the vertices that draw it, in the buffer's copy
    // and the device's. None of it shrinks with a shorter text: an object keeps that much for
    // the longest text it had.
    static std::size_t MaxBytesPerTextByte();
    // The most bytes of display text one object may lay out: every text's layouts together
    // within their bound (qrLaidOutText) leave at most that much to a single one.
    static std::size_t MaxLaidOutTextBytes();

    // The extent of a text as the subclass would lay it out.
    virtual void MeasureText(qrRectF& out, const WString& text) = 0;
    // The display text was replaced: lay it out again.
    virtual void OnTextChanged(bool update) { (void)update; }
    // Text was appended: lay it out again, keeping the part already revealed.
    virtual void OnTextAppended(bool update) { (void)update; }
    // Every glyph fully shown (the end of the reveal).
    virtual void RevealAll() {}
    // Rewrites the display text before it is laid out (the story's texts put game variables in).
    // It changes nothing else: the text may yet be refused.
    virtual void ExpandText(std::string& displayText) { (void)displayText; }
    // The text last expanded is the object's now, before it is laid out (the story's texts
    // follow the game variables it shows from now on).
    virtual void OnTextTaken() {}

    // A text whose layout would take every text's layouts past their bound (qrLaidOutText) is
    // refused before it is laid out, with a line in the log: the object keeps the text it had,
    // and all that goes with it, and the answer is false.
    bool SetText(const std::string& text, bool update) override;
    // With newLine, a line feed goes between a non-empty source text that does not end in one
    // and the new text. Refused as SetText is.
    bool AppendText(const std::string& text, bool newLine, bool update);
    // Starts the reveal at 0 (with a reveal mode, and a display text unless forced).
    void StartAnimation(bool force);
    // Runs the reveal on from where it is (with a reveal mode).
    void ResumeAnimation();
    void FinishAnimation();

    // What the object's layout counts among every text's (qrLaidOutText).
    std::size_t GetLaidOutBytes() const { return laidOut_.Counted(); }
    const std::string& GetText() const { return sourceText_; }
    const std::string& GetDisplayText() const { return displayText_; }
    bool GetWrap() const { return wrap_; }
    void SetWrap(bool wrap) { wrap_ = wrap; }
    bool GetTrim() const { return trim_; }
    void SetTrim(bool trim) { trim_ = trim; }
    int GetHorizontalAlignment() const { return horizontalAlignment_; }
    void SetHorizontalAlignment(int alignment) { horizontalAlignment_ = alignment; }
    int GetVerticalAlignment() const { return verticalAlignment_; }
    void SetVerticalAlignment(int alignment) { verticalAlignment_ = alignment; }
    bool IsAnimating() const { return animating_; }
    qrTextAnimation GetAnimation() const { return static_cast<qrTextAnimation>(animation_); }
    void SetAnimation(qrTextAnimation animation) { animation_ = animation; }
    float GetProgress() const { return progress_; }
    void SetProgress(float progress) { progress_ = progress; }
    float GetSpeed() const { return speed_; }
    void SetSpeed(float speed) { speed_ = speed; }
    int GetRange() const { return range_; }
    void SetRange(int range) { range_ = range; }

    // Property callbacks; `user` is the text object.
    static void OnTextPropertyChanged(qrProperty* property, void* user);
    static void OnLayoutPropertyChanged(qrProperty* property, void* user);

protected:
    std::string sourceText_;
    std::string displayText_;
    bool wrap_ = false;
    bool trim_ = false;
    std::int32_t horizontalAlignment_ = 0;
    std::int32_t verticalAlignment_ = 0;
    bool buildingSheet_ = false;
    bool animating_ = false;
    std::int32_t animation_ = kTextAnimationNone;
    float progress_ = 0.0f;
    float speed_ = 20.0f;
    int range_ = 5;

private:
    // The source text becomes the object's, expanded into its display text and laid out anew
    // (`appended` when it only grew at its end), when that layout fits within the bound; false,
    // with a line in the log and nothing changed, when it does not. The object runs meanwhile:
    // what makes room for it, or for a text whose game variables it creates, may take what holds
    // it off the stage but never deletes it under this call.
    bool TakeText(std::string source, bool appended, bool update);

    qrLaidOutText laidOut_;
};
