// What the story's texts add to the engine's: references to game variables, written "[$" name
// "]", are replaced by the variables' values, and the text refreshes itself in the frame after
// one of them changes. Each reference is watched by a variable-subscriber trait attached to the
// text while a story plays; outside play (editing) references show highlighted instead.
//
// Leans on game memory (through the project) and the story player's running state.
#pragma once

#include <string>

class qrTextBase;

class vylDynamicTextBase {
public:
    virtual ~vylDynamicTextBase() = default;

    // Rewrites the display text in place (the text as given is kept as the source text): the
    // object's subscribers are dropped, then each reference is replaced by its variable's
    // value, subscribed to while a story plays (when a missing variable is created empty), or
    // by the reference highlighted when there is no variable. A blank, tab or line break inside
    // a reference, or a "[$" without a closing "]", ends the scan there; values are not scanned.
    // So does a text grown past what one text may lay out (qrTextBase::MaxLaidOutTextBytes),
    // which is then refused.
    virtual void SubstituteVariables(std::string& text, qrTextBase* object);
    // Sets the source text again (SetText, which substitutes anew).
    virtual void ApplyText() = 0;

    // A referenced variable changed or went: refresh at the next frame.
    void MarkDirty() { refreshDue_ = true; }
    void RefreshIfDirty();
    bool IsRefreshDue() const { return refreshDue_; }
    const std::string& GetSourceText() const { return source_; }

protected:
    std::string source_;
    bool refreshDue_ = false;
};
