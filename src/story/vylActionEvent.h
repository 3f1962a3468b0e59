// What happens when a button or hotspot is clicked, a menu option chosen or a branch taken: a
// small record of one deed (go to a page, play a page thread, jump to a label, set a game
// variable, run a script statement, play a sound, load or save a game, end the story, open or
// close a screen) with its parameters, read from and written to the attributes of the element
// that holds it. Running it never changes it; it does nothing unless a story plays.
//
// Also the substitution of "[$name]" references by the game variables' texts, which menu
// captions and other shown texts use.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "scene/properties/qrPropertyOwner.h"

class qrAssetDependencies;
class qrProperty;
class qrXML;

class vylActionEvent : public qrPropertyOwner {
public:
    enum Kind : std::int32_t {
        kNothing = 0,
        kGotoPage = 1,
        kPlayThread = 2,
        kGotoLabel = 3,
        kSetVariable = 4,
        kRunScript = 5,
        kPlaySound = 6,
        kLoadGame = 7,
        kSaveGame = 8,
        kEndStory = 9,
        kOpenScreen = 10,
        kCloseScreen = 11,
        kKindCount = 12
    };
    enum Operator : std::int32_t {
        kAssign = 0,
        kAdd,
        kSubtract,
        kMultiply,
        kDivide,
        kAppend,
        kOperatorCount
    };

    vylActionEvent() = default;
    vylActionEvent(const vylActionEvent& other) = default;
    vylActionEvent& operator=(const vylActionEvent& other) = default;
    ~vylActionEvent() override = default;

    // Every attribute, whatever the kind; "action" picks the kind (lower-cased keyword or an
    // older digit). Null does nothing.
    virtual void Load(qrXML* cursor);
    // "action" and the kind's own attributes. Null does nothing.
    virtual void Save(qrXML* cursor) const;
    void BuildPropertySheet(qrPropertySheet* sheet) override;

    // Takes every field of the other event.
    void Assign(const vylActionEvent& other) { *this = other; }
    // Carries out a copy of the event: what it does may delete whatever holds this one (a
    // button on a page that is left, a menu that closes), so nothing of this object is read
    // once the deed begins.
    void Execute() const;
    // The editor's one-line summary, with the editor's list markup.
    std::string Describe() const;
    // The sound of a "play a sound" event.
    void CollectAssets(qrAssetDependencies* dependencies) const;

    std::int32_t kind = kNothing;
    // The label of the kind choice in the property sheet; not stored.
    std::string name = "Event";
    std::string threadName;
    std::string script;
    // 0 none, 1 next page, 2 next chapter, 3 preceding page, else a page uid.
    std::int32_t pageUid = 0;
    // The editor's choice index.
    std::int32_t pageSelector = 0;
    // "<chapter>, <page>" of the chosen page; editor only, not stored.
    std::string pageDisplayText;
    std::string variableName;
    std::string value;
    std::int32_t op = kAssign;
    std::string label;
    std::string audioName;
    float volume = 1.0f;
    std::string screenName;
    std::int32_t slot = 0;

private:
    void Run() const;
    void GotoPage() const;
    void SetVariable() const;
    void PlaySound() const;
    // The kind and the page choices change which properties the sheet shows.
    static void OnKindChanged(qrProperty* property, void* user);
    static void OnPageChosen(qrProperty* property, void* user);
    static void OnEdited(qrProperty* property, void* user);
};

// Each "[$name]" of the text replaced by what `valueOf` gives for the name, in one pass; values
// are not scanned. A "[$" without a closing "]" ends the scan, and so does, with `blankEnds`, a
// reference holding a blank, tab or line break, and a text grown longer than one text may lay
// out (qrTextBase::MaxLaidOutTextBytes): what follows stays as written.
void PutInVariables(std::string& text, bool blankEnds,
                    const std::function<std::string(const std::string& name)>& valueOf);
// The text with every "[$name]" replaced by that game variable's text ("Undefined" for a
// variable that does not exist; nothing is created), as PutInVariables puts them in.
std::string SubstituteVariables(const std::string& text);

// The set-variable operators ("=", "+", "-", "*", "/", "&" in code order), shared with the
// "setvar" action: the code of a text (any other text assigns, as does none) and the text of a
// code (null outside the six).
std::int32_t VariableOperatorFromText(const std::string& text);
const char* VariableOperatorText(std::int32_t op);
// Applies the operator with the value to the game's global variable of that name, created
// when missing. A value "$name" stands for that variable's text when it exists, else for
// itself, "$" included.
void ApplyVariableOperator(const std::string& name, std::int32_t op, const std::string& value);
