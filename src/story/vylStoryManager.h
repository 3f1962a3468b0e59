// The structure of a story: chapters of pages in story order, screens (pages opened over the
// story), the shared global layers and the cast. It plays the current page and the screens
// opened over it through what stands on stage (vylOnStage), tells which page comes next,
// resolves the destinations of jumps, reads and writes the "Story" element of "index.xml", and
// records and restores a position in the story. Observers hear when the current page changes
// and when screens are loaded.
//
// The story being played is reached through the story player (vylStoryPlayerLink); the
// structure the player runs is the current one (Current), which its pages take their uids from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "core/qrObservable.h"
#include "story/vylCastManager.h"
#include "story/vylOnStage.h"
#include "story/vylOpenScreen.h"
#include "story/vylScene.h"
#include "story/vylStoryPosition.h"

class qrObject;
class qrXML;
class vylChapter;
class vylObject;
class vylPage;
class vylSceneLayer;
class vylScreenPage;
class vylStoryManager;

template <>
class qrObserver<vylStoryManager> {
public:
    virtual ~qrObserver() = default;
    // Nothing in the player sends it; the story application answers it.
    virtual void OnPageRemoved(vylPage* page) { (void)page; }
    virtual void OnCurrentPageChanging(vylPage* oldPage) { (void)oldPage; }
    virtual void OnCurrentPageChanged(vylPage* newPage) { (void)newPage; }
    virtual void OnScreenLoaded(vylScreenPage* screen) { (void)screen; }
};

class vylStoryManager : public qrObservable<vylStoryManager> {
public:
    // Jumps that name no page: none, the next page, the next chapter, the previous page.
    enum Destination { kNoPage = 0, kNextPage = 1, kNextChapter = 2, kPreviousPage = 3 };

    // Becomes the current structure.
    vylStoryManager();
    virtual ~vylStoryManager();
    vylStoryManager(const vylStoryManager&) = delete;
    vylStoryManager& operator=(const vylStoryManager&) = delete;

    // The structure being played (the last one made), or null.
    static vylStoryManager* Current();

    // Closes the screens and deletes chapters, screens, global layers and cast members; page
    // uids start again at 10.
    void Reset();
    // The "Story" element replaces the structure; the cursor ends where it started.
    void ReadStructure(qrXML* cursor);
    void WriteStructure(qrXML* cursor) const;

    vylChapter* GetChapter(unsigned index) const;
    unsigned GetChapterCount() const { return static_cast<unsigned>(chapters_.size()); }
    void CollectPages(std::list<vylPage*>& out) const;
    // The next page in the page's chapter, else the first page of a later chapter that has one.
    vylPage* GetNextPage(const vylPage* page) const;
    // The action lists the story holds: each page's and each screen's own and each of their
    // threads, all that the story's actions run from.
    std::size_t CountActionLists() const;
    // A Destination, or a page uid (pages first, then screens); null when nothing matches.
    vylPage* ResolveDestination(std::int32_t code) const;

    // Closes the screens; the old page keeps its stage's state in its definitions and lets go
    // of its live objects.
    void SetCurrentPage(vylPage* page, std::int32_t tag);
    vylPage* GetCurrentPage() const { return stage_.GetPage(); }
    // The topmost open screen's scene, else the current page's.
    vylScene* GetCurrentScene() const { return stage_.GetCurrentScene(); }
    void GetPosition(vylStoryPosition& position) const;
    void SetPosition(const vylStoryPosition& position);

    // The current page's scene built under the container, with the open-screens container.
    bool BuildCurrentStage(qrObject* container) { return stage_.Build(container); }
    // While a story plays, a new container for open screens under the parent.
    void CreateScreenContainer(qrObject* parent) { stage_.CreateScreenContainer(parent); }
    // The screen's actions go on top of the story player's runner: the story under it waits
    // until the screen closes. The screen that is the page is not opened over itself.
    void OpenScreen(vylScreenPage* screen) { stage_.OpenScreen(screen); }
    // The closed screen's actions leave the runner, and its actors the cast and its scene.
    vylScreenPage* CloseTopScreen() { return stage_.CloseTopScreen(); }
    // Deletes the open-screens container with everything under it, and takes the screens'
    // actions off the runner and their actors off the cast and their scenes; no events, no
    // animations.
    void CloseAllScreens() { stage_.CloseAllScreens(); }
    const vylOpenScreen* GetTopScreen() const { return stage_.GetTopScreen(); }
    // An object leaves a shared layer: whatever else on stage drew it goes too.
    void LetGoOf(const vylObject& object) { stage_.LetGoOf(object); }
    // How the page draws the objects of its shared layers while screens over it draw their own,
    // for a save, which holds the page and not the screens; empty while no screen is open.
    vylScene::PageDrawing PageDrawings() const { return stage_.PageDrawings(); }
    vylScreenPage* GetCurrentScreen() const { return stage_.GetCurrentScreen(); }
    const std::list<std::unique_ptr<vylScreenPage>>& GetScreens() const { return screens_; }
    qrObject* GetScreenContainer() const { return stage_.GetScreenContainer(); }
    // What stands on stage: the current page, the open screens and the bound over them.
    const vylOnStage& OnStage() const { return stage_; }
    vylOnStage& OnStage() { return stage_; }
    // QR_ASSERTs the screen stack's invariants: each open screen stands once, with its
    // container, inside the open-screens container; the current screen is the top one. The
    // story application runs it after every frame of a sanitizer build.
    void Validate() const { stage_.Validate(); }

    vylSceneLayer* FindGlobalLayer(const std::string& name) const;
    const std::list<std::unique_ptr<vylSceneLayer>>& GetGlobalLayers() const { return globalLayers_; }
    // Counts the uses of the assets the page refers to.
    void PreloadPageAssets(vylPage* page);

    vylCastManager& GetCast() { return cast_; }
    // The scene on stage that holds the actor's object: the current page's, else an open
    // screen's. Null when the actor has no object or none of them holds it (the entry is stale).
    vylScene* GetActorScene(const std::string& id) const { return stage_.GetActorScene(id); }
    // The page uid counter: its value, then it grows by one.
    std::int32_t TakeNextPageUID() { return nextPageUid_++; }
    std::int32_t PeekNextPageUID() const { return nextPageUid_; }

private:
    void ReadChapter(qrXML* cursor, std::vector<std::int32_t>& explicitUids);
    // The page's uid settled, the counter kept above it, and a uid the file gives twice reported.
    void SettleUID(vylPage* page, bool explicitUid, std::vector<std::int32_t>& explicitUids);

    std::vector<std::unique_ptr<vylChapter>> chapters_;
    std::int32_t currentPageTag_ = 0;
    std::list<std::unique_ptr<vylSceneLayer>> globalLayers_;
    vylCastManager cast_;
    std::list<std::unique_ptr<vylScreenPage>> screens_;
    // The current page and the screens open over it.
    vylOnStage stage_{cast_};
    std::int32_t nextPageUid_ = 0;
};
