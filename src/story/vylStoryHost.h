// What the story layer sees of the application that plays the story: its stage, the story
// structure and player, the saved-game manager, the story's paragraph event and the editing
// aids. The story application, above this floor, provides it; story code finds the running one
// with GetCurrent, so nothing below the application includes it.
#pragma once

#include <string>

#include "story/vylStage.h"

class vylGameStateManager;
class vylSceneManipulator;
class vylStoryManager;
class vylStoryPlayer;

class vylStoryHost : public virtual vylStage {
public:
    // The running application when it plays a story; else null.
    static vylStoryHost* GetCurrent();

    virtual vylStoryManager& GetStoryManager() = 0;
    virtual vylStoryPlayer& GetStoryPlayer() = 0;
    virtual vylGameStateManager& GetGameStateManager() = 0;
    // The current page's scene built anew under the camera.
    virtual void RebuildStage() = 0;
    // The story's OnParagraph with the paragraph, which the handler may change.
    virtual void FireParagraphEvent(std::string* paragraph) = 0;
    virtual vylSceneManipulator* GetManipulator() const = 0;
    // Set by the editing aids when they changed the story.
    virtual void SetChanged(bool changed) = 0;
    virtual bool AreTransitionsEnabled() const = 0;
    virtual void SetTransitionsEnabled(bool enabled) = 0;
    // The story's script events bound to the handlers of the last build.
    virtual void BindScriptEvents() = 0;
    // Shown to the reader (a message box in the window, the log without one).
    virtual void ShowMessage(const std::string& text, const std::string& caption) = 0;

protected:
    ~vylStoryHost() = default;
};
