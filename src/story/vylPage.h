// One step of a story: the scene the reader sees while the page is current, the actions the
// story player runs on it, named threads of further actions, a background, an optional page
// transition, three switches (no saving, no loading, no scripts) and the handlers of eight
// page events. Chapters hold pages in story order; screens are pages of a derived class.
//
// Uids name pages in the story, in saved games and in actions; a page read without one takes
// the next number of the story structure.
#pragma once

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "core/qrLifetime.h"
#include "scene/properties/qrPropertyOwner.h"
#include "script/vylAngelScriptEvent.h"
#include "story/vylActionOwner.h"
#include "story/vylPageBackground.h"
#include "story/vylScene.h"
#include "story/vylTransitionSettings.h"

class qrPicturePrefetch;
class qrProperty;
class qrScriptContext;
class qrXML;
class vylChapter;
class vylPageThread;

class vylPage : public vylActionOwner, public qrPropertyOwner {
public:
    // The page events, in the order their handler attributes are written.
    enum Event {
        kOnEnter,
        kOnExit,
        kOnMouseClick,
        kOnMouseRelease,
        kOnMouseMove,
        kOnMouseWheel,
        kOnKeyDown,
        kOnKeyUp,
        kEventCount
    };
    static const char* EventName(Event event);
    static unsigned EventId(Event event);

    vylPage();
    ~vylPage() override;
    vylPage(const vylPage&) = delete;
    vylPage& operator=(const vylPage&) = delete;
    // What weak references watch: script handles hold it without owning it.
    const qrLifetime& GetLifetime() const { return lifetime_; }

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // The page element replaces the page (a scene only when the element has one). False for
    // null.
    virtual bool Load(qrXML* cursor);
    // Onto an element the caller made. False for null.
    virtual bool Save(qrXML* cursor) const;
    // 0 for a page, 1 for a screen.
    virtual int GetPageKind() const { return 0; }

    // A page without a uid takes the story structure's next one first.
    std::int32_t GetUID();
    // Always a fresh uid from the story structure.
    void AssignUID();
    std::int32_t GetStoredUID() const { return uid_; }

    bool CanSave() const { return !disableSave_; }
    bool CanLoad() const { return !disableLoad_; }
    bool ScriptsDisabled() const { return disableScripts_; }

    // The first thread with exactly that name.
    vylPageThread* FindThread(const std::string& name) const;
    const std::list<std::unique_ptr<vylPageThread>>& GetThreads() const { return threads_; }

    // Binds the page events (by handler, else by the page's name) for this visit.
    void PrepareScripts();
    // Runs one page event (a script event id) when it is bound.
    void FireEvent(int id);
    void SetClickButton(std::uint8_t button) { clickButton_ = button; }
    void SetReleaseButton(std::uint8_t button) { releaseButton_ = button; }
    void SetWheelDelta(std::int32_t delta) { wheelDelta_ = delta; }
    void SetKeyDownCode(std::int32_t code) { keyDownCode_ = code; }
    void SetKeyUpCode(std::int32_t code) { keyUpCode_ = code; }
    bool HasMouseHandlers() const { return hasMouseHandlers_; }
    bool HasKeyHandlers() const { return hasKeyHandlers_; }
    bool IsBound(Event event) const { return events_[event].IsBound(); }
    const std::string& GetHandler(Event event) const { return handlers_[event]; }
    void SetHandler(Event event, const std::string& handler) { handlers_[event] = handler; }
    qrScriptContext* GetScriptContext() const { return context_.get(); }

    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    const std::string& GetComment() const { return comment_; }
    vylScene& GetScene() { return scene_; }
    const vylScene& GetScene() const { return scene_; }
    vylPageBackground& GetBackground() { return background_; }
    vylTransitionSettings& GetTransitionSettings() { return transition_; }
    bool IsTransitionEnabled() const { return transitionEnabled_; }
    void SetTransitionEnabled(bool enabled) { transitionEnabled_ = enabled; }
    vylChapter* GetChapter() const { return chapter_; }
    void SetChapter(vylChapter* chapter) { chapter_ = chapter; }

    // Starts decoding, on worker threads, the pictures that putting the page on stage loads, in
    // the order it loads them: its background's, then its scene's (a screen builds its scene
    // first). The loads take them while the result lives; null when there is nothing to decode.
    std::unique_ptr<qrPicturePrefetch> PrefetchPictures(bool sceneFirst) const;

protected:
    void DropContext();
    // "Name" (in the name colour) and "Comment" into the current section.
    void BuildNameProperties(qrPropertySheet* sheet);
    // Section "Events": a choice of script handlers for each page event, in event order.
    void BuildEventProperties(qrPropertySheet* sheet);

private:
    qrLifetime lifetime_;
    static void OnTextPropertyChanged(qrProperty* property, void* user);
    static void OnSheetShapeChanged(qrProperty* property, void* user);

    vylScene scene_;
    std::string name_;
    std::string comment_;
    vylChapter* chapter_ = nullptr;
    std::list<std::unique_ptr<vylPageThread>> threads_;
    std::int32_t uid_ = 0;
    vylTransitionSettings transition_;
    vylPageBackground background_;
    bool transitionEnabled_ = false;
    bool disableSave_ = false;
    bool disableLoad_ = false;
    bool disableScripts_ = false;
    std::array<vylAngelScriptEvent, kEventCount> events_;
    std::array<std::string, kEventCount> handlers_;
    bool hasMouseHandlers_ = false;
    std::uint8_t clickButton_ = 0;
    std::uint8_t releaseButton_ = 0;
    std::int32_t wheelDelta_ = 0;
    bool hasKeyHandlers_ = false;
    std::int32_t keyDownCode_ = 0;
    std::int32_t keyUpCode_ = 0;
    std::unique_ptr<qrScriptContext> context_;
};
