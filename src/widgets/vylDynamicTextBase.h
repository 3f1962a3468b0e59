// What the story's texts add to the engine's: references to game variables, written "[$" name
// "]", are replaced by the variables' values, and the text refreshes itself in the frame after
// one of them changes. Each variable a text shows is watched by one variable-subscriber trait
// attached to the text while a story plays, however often the text names it; outside play
// (editing) references show highlighted instead.
//
// Leans on game memory (through the project) and the story player's running state.
#pragma once

#include <string>
#include <vector>

class qrTextBase;

class vylDynamicTextBase {
public:
    virtual ~vylDynamicTextBase() = default;

    // Rewrites the display text in place (the text as given is kept as the source text once the
    // object takes it): each reference is replaced by its variable's value; a variable that does
    // not exist shows empty while a story plays (it is made when the text is taken), and outside
    // play the reference shows highlighted. A blank, tab or line break inside a reference, or a
    // "[$" without a closing "]", ends the scan there; values are not scanned. So does a text
    // grown past what one text may lay out (qrTextBase::MaxLaidOutTextBytes), which is then
    // refused. Nothing else changes: the text may yet be refused, and keep what it followed.
    virtual void SubstituteVariables(std::string& text);
    // The object took the text last substituted: it is the source text now, and the object's
    // subscribers follow exactly the variables it shows, one each (while a story plays, those
    // that do not exist are made empty).
    void FollowVariables(qrTextBase& object);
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

private:
    // The variables the text last substituted shows, each once, in the order it names them.
    std::vector<std::string> shown_;
};
