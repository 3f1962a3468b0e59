// What stands on stage: the current page and the screens open over it, which of them draws each
// object of the shared layers they show, and the bound over all of their objects together. The
// story structure plays its pages and screens through it; the cast hears from it which actors
// went with a screen.
//
// A story object has one live object at a time. While screens stand over the page, each object
// of a shared layer has a seat: the live object each member of the stage (the page, or an open
// screen) draws it with, and the member it came with. The object draws with the topmost
// member's; opening, bringing back and closing a screen only adds, raises or drops that
// screen's. What came with a screen goes with it, wherever it is drawn; the page's stays. Seats
// are taken afresh at every open and close, so objects brought in between (by scripts, actors,
// handlers) are seated by where their live object stands.
//
// A closed screen that fades out stands on stage until it is gone, and counts against the bound
// till then; a screen that would not fit beside it has it end its fade at once, and so do an
// object or a text when that makes their room (a text only those it can free at once): a
// refusal leaves every fade going on.
#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/qrWeakRef.h"
#include "story/vylOpenScreen.h"
#include "story/vylScene.h"

class qrObject;
class vylCastManager;
class vylObject;
class vylPage;
class vylSceneLayer;
class vylScreenPage;

class vylOnStage {
public:
    explicit vylOnStage(vylCastManager& cast);
    ~vylOnStage();
    vylOnStage(const vylOnStage&) = delete;
    vylOnStage& operator=(const vylOnStage&) = delete;

    vylPage* GetPage() const { return page_; }
    // Only with no screen open over the page.
    void SetPage(vylPage* page);
    // The page's scene built under the container, without the objects past the bound (its
    // shared layers counted as they stand now), and the open-screens container.
    bool Build(qrObject* container);
    // While a story plays, a new container for open screens under the parent.
    void CreateScreenContainer(qrObject* parent);
    // On top, brought back or built without the objects that would take what stands on stage
    // past the bound; the screen's actions go on top of the story player's runner. The screen
    // that is the page is left out, said in the log.
    void OpenScreen(vylScreenPage* screen);
    // The closed screen's actions leave the runner, and what came with it the cast and its scene.
    vylScreenPage* CloseTopScreen();
    // Deletes the open-screens container with everything under it, as CloseTopScreen leaves
    // each screen, with no events and no animations.
    void CloseAllScreens();
    // An object leaves a shared layer (destroyed, or taken out by a script or the cast): the
    // live objects that members below the one it draws with kept of it leave the stage too.
    void LetGoOf(const vylObject& object);

    const vylOpenScreen* GetTopScreen() const;
    // The top first.
    const std::list<vylOpenScreen>& GetOpenScreens() const { return openScreens_; }
    vylScreenPage* GetCurrentScreen() const;
    bool IsOpen(const vylPage& page) const;
    qrObject* GetScreenContainer() const { return screenContainer_; }
    // The topmost open screen's scene, else the page's.
    vylScene* GetCurrentScene() const;
    // See vylStoryManager::PageDrawings.
    vylScene::PageDrawing PageDrawings() const;
    // The scene on stage whose layers hold the actor's object, the page's first; null when none.
    vylScene* GetActorScene(const std::string& id) const;
    // The scene objects the bound counts against the scene: what stands on stage with it, the
    // page and every open screen each with the shared layers it shows, and the closed screens
    // still fading out, when it stands there; else its own.
    std::size_t CountedWith(const vylScene& scene) const;
    // The closed screens still fading out leave the stage at once, said in the log: `what` (an
    // object made or restored in the scene) would not fit beside them. The objects that stood in
    // them, which the bound no longer counts; 0, and nothing ends, when they hold fewer than
    // `needed`, none was fading, or the scene does not stand on stage.
    std::size_t EndFadingFor(const vylScene& scene, const std::string& what, std::size_t needed);
    // The same for any stage, `why` saying in the log what would not fit beside them (an opening
    // screen, which takes what room there is). What they held is freed at once, unless the
    // frame runs inside one of them: that one is deleted once the frame is out of it.
    std::size_t EndFading(const std::string& why);
    // For the text `text`, which lacks `needed` bytes of what the texts may lay out together:
    // the closed screens still fading out that no code on the stack runs inside leave the stage
    // and are freed at once, said in the log, when what their texts lay out makes that room;
    // true then. False, with every fade going on, when it would not.
    bool EndFadingForText(const std::string& text, std::size_t needed);
    // What the bound counts with the scene besides itself, for a line in the log: the page and
    // the screens open over it by name; empty when nothing else stands with it.
    std::string StandingWith(const vylScene& scene) const;
    // QR_ASSERTs that each open screen stands once, with its container, inside the open-screens
    // container.
    void Validate() const;

private:
    // A member of the stage: an open screen, or null for the page.
    using Member = const vylScreenPage*;
    struct Drawing {
        Member member;
        qrWeakRef<qrObject> live;
    };
    // What draws an object of a shared layer: one live object a member at most, and the member
    // it came with (null: the page's, which it stays as screens close).
    struct Seat {
        qrWeakRef<vylObject> object;
        Member cameWith = nullptr;
        std::vector<Drawing> drawings;
        const Drawing* Of(Member member) const;
    };
    // A closed screen's container while it fades out, and what stands in it.
    struct Fading {
        qrWeakRef<qrObject> root;
        std::string screen;
        std::size_t objects;
    };
    // An object that goes with a closed screen, and that screen's scene, which lets go of it.
    struct Leaving {
        vylScene* scene;
        qrWeakRef<vylObject> object;
    };

    bool IsOnStage(const vylScene& scene) const;
    // The fades that `ends` picks end as EndFading says; the objects they held.
    std::size_t End(const std::function<bool(const Fading&)>& ends, const std::string& why);
    // The page's scene and each open screen's, each counted with the shared layers it shows, and
    // what stands in the containers of closed screens still fading out.
    std::size_t Standing() const;
    // Says what a screen just built left out to stay within the bound.
    void ReportLeftOut(const vylScreenPage& screen) const;

    // The open screen whose container holds the live object; null for the page's, or none.
    Member HolderOf(const qrObject* live) const;
    // Null when the object has no seat.
    Seat* FindSeat(const vylObject& object);
    const Seat* FindSeat(const vylObject& object) const;
    // Every object of the shared layers the page, the open screens and the screen opening show
    // has a seat, with the live object it draws with now among its drawings.
    void SeatAll(const vylScene* opening = nullptr);
    // The object's seat, taken now when it has none.
    Seat& TakeSeat(vylObject& object);
    // The topmost member's drawing, gone or not; null when none.
    const Drawing* Top(const Seat& seat) const;
    // The object draws with the topmost drawing still there (none: no live object).
    void Reseat(Seat& seat, vylObject& object);
    // After a screen built its own: its live objects on top of each seat; an object it built
    // none for keeps the drawing below.
    void TakeDrawingsOf(const vylScreenPage& screen);
    // A screen brought back on top: its live objects draw its shared objects again.
    void RaiseDrawingsOf(const vylScreenPage& screen);
    // A closed screen's drawings leave the seats; what came with it is leaving, the rest takes
    // the drawing below.
    void LowerDrawingsOf(vylScreenPage& screen, std::vector<Leaving>& leaving);
    // The actors of the closed screen's own layers, which let go of their live objects.
    static void CollectOwnActors(vylScreenPage& screen, std::vector<Leaving>& leaving);
    // What is leaving goes from every member that still draws it, from its scene and the cast.
    void ForgetWhatCameWith(std::vector<Leaving>& leaving);

    vylCastManager& cast_;
    vylPage* page_ = nullptr;
    // Front is the top.
    std::list<vylOpenScreen> openScreens_;
    qrObject* screenContainer_ = nullptr; // in the stage tree
    std::vector<Fading> fading_;
    // By object; emptied when the last screen closes.
    std::unordered_map<const vylObject*, Seat> seats_;
};
