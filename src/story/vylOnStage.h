// What stands on stage: the current page and the screens open over it, which of them draws each
// object of the shared layers they show, and the bound over all of their objects together. The
// story structure plays its pages and screens through it; the cast hears from it which actors
// went with a screen.
//
// A story object has one live object at a time. A screen that shows a shared layer builds its
// own live objects for the layer's objects and takes them for its own; the live objects of what
// stands below are kept aside, each object's in the order of the stack, so that an open or a
// close touches only the objects of the screen opened or closed.
#pragma once

#include <cstddef>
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
    // past the bound; the screen's actions go on top of the story player's runner.
    void OpenScreen(vylScreenPage* screen);
    // The closed screen's actions leave the runner, and what came with it the cast and its scene.
    vylScreenPage* CloseTopScreen();
    // Deletes the open-screens container with everything under it, as CloseTopScreen leaves
    // each screen, with no events and no animations.
    void CloseAllScreens();

    const vylOpenScreen* GetTopScreen() const;
    vylScreenPage* GetCurrentScreen() const;
    qrObject* GetScreenContainer() const { return screenContainer_; }
    // The topmost open screen's scene, else the page's.
    vylScene* GetCurrentScene() const;
    // See vylStoryManager::PageDrawings.
    vylScene::PageDrawing PageDrawings() const;
    // The scene on stage whose layers hold the actor's object, the page's first; null when none.
    vylScene* GetActorScene(const std::string& id) const;
    // The scene objects the bound counts against the scene: what stands on stage with it, the
    // page and every open screen each with the shared layers it shows, when it stands there;
    // else its own.
    std::size_t CountedWith(const vylScene& scene) const;
    // QR_ASSERTs that each open screen stands once, with its container, inside the open-screens
    // container.
    void Validate() const;

private:
    // A live object drawing a shared object, and the screen it stands on (null: the page).
    struct Drawing {
        const vylScreenPage* screen;
        qrWeakRef<qrObject> live;
    };
    // The drawings of a shared object while screens over the page show its layer, the bottom
    // first; the object takes the last. What came with a screen is no page's: it goes once the
    // last screen that draws it closes.
    struct Seat {
        qrWeakRef<vylObject> object;
        bool thePages = true;
        std::vector<Drawing> drawings;
        // The object takes the topmost drawing still there (none: no live object).
        void Reseat(vylObject& object);
    };
    // An object that stood on a closed screen alone, and the screen's scene, which lets go of it.
    struct Leaving {
        vylScene* scene;
        qrWeakRef<vylObject> object;
    };

    bool IsOnStage(const vylScene& scene) const;
    // The page's scene and each open screen's, each counted with the shared layers it shows.
    std::size_t Standing() const;
    // Says what a screen just built left out to stay within the bound.
    void ReportLeftOut(const vylScreenPage& screen) const;

    // The open screen whose container holds the object's live object; null for the page's, or
    // for none.
    const vylScreenPage* HolderOf(const vylObject& object) const;
    // Null when none of the opens since the object came seated it.
    Seat* FindSeat(const vylObject& object);
    const Seat* FindSeat(const vylObject& object) const;
    // Before a screen builds its own: what draws each object of its shared layers now.
    void KeepDrawingsBelow(const vylScene& scene);
    // After: the screen's live objects on top of each seat; an object it built none for keeps
    // the drawing below.
    void TakeDrawingsOf(const vylScreenPage& screen);
    // A screen brought back on top: its live objects on top of each seat again.
    void RaiseDrawingsOf(const vylScreenPage& screen);
    // A closed screen's shared objects take the drawing below; what came with a screen and that
    // nothing draws any more is leaving.
    void LowerDrawingsOf(vylScreenPage& screen, std::vector<Leaving>& leaving);
    void Lower(vylObject& object, Seat& seat, vylScene& scene, std::vector<Leaving>& leaving);
    // The objects of the open screen's shared layers that came with it and that no other screen
    // ever drew (they have no seat), asked before it lets go of its live objects.
    void CollectCameWith(const vylOpenScreen& open, std::vector<Leaving>& leaving) const;
    // The closed screen's scene lets go of the actors of its own layers and of what is leaving
    // its shared layers, and the cast of them.
    void ForgetWhatCameWith(const vylOpenScreen& closed, std::vector<Leaving>& leaving);

    vylCastManager& cast_;
    vylPage* page_ = nullptr;
    // Front is the top.
    std::list<vylOpenScreen> openScreens_;
    qrObject* screenContainer_ = nullptr; // in the stage tree
    // By object; emptied when the last screen closes.
    std::unordered_map<const vylObject*, Seat> seats_;
};
