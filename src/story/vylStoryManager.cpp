// The story structure: reading and writing it, successors and destinations, the current page,
// positions, the stage and the stack of open screens.
#include "story/vylStoryManager.h"

#include <algorithm>
#include <utility>

#include "assets/qrAssetDependencies.h"
#include "core/qrDebug.h"
#include "core/qrXML.h"
#include "story/vylChapter.h"
#include "story/vylGraveyard.h"
#include "story/vylObject.h"
#include "story/vylPage.h"
#include "story/vylPreloadNotifier.h"
#include "story/vylProjectManager.h"
#include "story/vylSceneLayer.h"
#include "story/vylScreenPage.h"
#include "story/vylStoryPlayerLink.h"

namespace {

// Owns the story's chapters, screens and shared layers, while the stage holds what is shown of
// them. ReadStructure empties the structure, then reads shared layers, chapters, screens and cast
// in that order, with SettleUID keeping the page uid counter above the uids it meets. SetPosition
// and the story player change page through SetCurrentPage, which stores the old scene's state
// between two notifications. The player also writes the structure when a story starts and reads it
// back when it ends.
vylStoryManager* gCurrent = nullptr;

// Page uids start here after a reset.
constexpr std::int32_t kFirstPageUid = 10;
// The seed of the uids of global layers' objects read without one ("glob").
constexpr std::uint32_t kGlobalLayerSeed = 0x676C6F62u;

} // namespace

vylStoryManager::vylStoryManager() {
    gCurrent = this;
}

vylStoryManager::~vylStoryManager() {
    Reset();
    // A manager made later may have taken over as the current one, and its pointer must survive
    // this destructor. An earlier manager is not put back.
    if (gCurrent == this) gCurrent = nullptr;
}

vylStoryManager* vylStoryManager::Current() {
    return gCurrent;
}

void vylStoryManager::Reset() {
    // The open screens belong to the list emptied below, so they leave the stage while they are
    // still in it.
    CloseAllScreens();
    // Buried, not deleted: the story may be ended from inside an action of one of the pages.
    // The shared layers go after the pages and screens, whose scenes list them.
    for (auto& chapter : chapters_)
        vylGraveyard::Bury(std::move(chapter));
    chapters_.clear();
    for (auto& screen : screens_)
        vylGraveyard::Bury(std::move(screen));
    screens_.clear();
    for (auto& layer : globalLayers_)
        vylGraveyard::Bury(std::move(layer));
    globalLayers_.clear();
    // The stage would otherwise still hand out a page that was just buried. No page-change
    // notification goes out here.
    stage_.SetPage(nullptr);
    nextPageUid_ = kFirstPageUid;
    cast_.ClearMembers();
    // The actors stood in the scenes just buried.
    cast_.ForgetActorObjects();
}

// ---------------------------------------------------------------- XML

void vylStoryManager::SettleUID(vylPage* page, bool explicitUid, std::vector<std::int32_t>& explicitUids) {
    const std::int32_t uid = page->GetUID();
    // With the counter at 10, a page with uid 25 moves it to 26, so a page made later is not given
    // 25 again.
    if (uid >= nextPageUid_) nextPageUid_ = uid + 1;
    if (!explicitUid) return;
    // A repeat is reported, not changed: both pages keep the uid, and a search by uid stops at the
    // first match.
    if (std::find(explicitUids.begin(), explicitUids.end(), uid) != explicitUids.end())
        qrDebug::Instance()->Warning("Story: the page uid %d is given to more than one page ('%s')", uid,
                                     page->GetName().c_str());
    // Recorded even when it repeats, so three pages with one uid give two warnings.
    explicitUids.push_back(uid);
}

void vylStoryManager::ReadChapter(qrXML* cursor, std::vector<std::int32_t>& explicitUids) {
    auto chapter = std::make_unique<vylChapter>(cursor->ReadString("name", ""));
    chapter->SetClosed(cursor->ReadBool("closed", false));
    // The counter passes the chapter's page count before the first page is made: from 10, a
    // chapter of 3 pages moves it to 13, and SettleUID raises it further for a uid of 13 or more.
    nextPageUid_ += cursor->CountChildren("Page");
    if (cursor->EnterChild("Page")) {
        do {
            // Noted from the file, since the loaded page's uid does not tell whether the file gave
            // it.
            const bool explicitUid = cursor->HasAttribute("uid");
            auto page = std::make_unique<vylPage>();
            page->Load(cursor);
            SettleUID(page.get(), explicitUid, explicitUids);
            // The chapter takes over ownership with the raw pointer.
            chapter->AddPage(page.release(), false);
        } while (cursor->NextSibling("Page"));
        cursor->LeaveChild();
    }
    // The chapter joins the structure after its pages are in, so GetChapter cannot find it while
    // they load.
    chapters_.push_back(std::move(chapter));
}

void vylStoryManager::ReadStructure(qrXML* cursor) {
    // A null cursor returns before the reset, so the present story stays as it is.
    if (!cursor) return;
    Reset();
    if (cursor->EnterChild("Global")) {
        if (cursor->EnterChild("Layer")) {
            std::uint32_t index = 0;
            // The shared layers together stay within what one scene may show.
            std::size_t used = 0;
            std::size_t leftOut = 0;
            do {
                auto layer = std::make_unique<vylSceneLayer>(cursor->ReadString("name", ""));
                // The layer's position, 0 for the first, goes into the seed for its objects'
                // fallback uids. Each layer gets the room the earlier ones left, and Load returns
                // how many objects did not fit.
                leftOut += layer->Load(
                    cursor, true,
                    static_cast<std::uint32_t>(vylSceneLayer::DerivedUID(kGlobalLayerSeed, index++)),
                    vylScene::RoomAfter(used));
                used += layer->GetSceneObjectCount();
                layer->SetShared(true);
                globalLayers_.push_back(std::move(layer));
            } while (cursor->NextSibling("Layer"));
            cursor->LeaveChild();
            if (leftOut > 0)
                qrDebug::Instance()->Warning(
                    "Scene: the story's shared layers hold more objects than a scene may "
                    "(%zu): their last %zu objects are left out",
                    vylScene::MaxSceneObjects(), leftOut);
        }
        cursor->LeaveChild();
    }

    // One list serves chapters and screens alike, so a uid given to both a page and a screen is
    // reported too.
    std::vector<std::int32_t> explicitUids;
    if (cursor->EnterChild("Chapter")) {
        do {
            ReadChapter(cursor, explicitUids);
        } while (cursor->NextSibling("Chapter"));
        cursor->LeaveChild();
    }

    if (cursor->EnterChild("Screens")) {
        if (cursor->EnterChild("Screen")) {
            do {
                const bool explicitUid = cursor->HasAttribute("uid");
                auto screen = std::make_unique<vylScreenPage>();
                screen->Load(cursor);
                SettleUID(screen.get(), explicitUid, explicitUids);
                // The list takes over the object in the next step, and this pointer still reaches
                // it there. Observers are told once the screen is already among the story's
                // screens.
                vylScreenPage* loaded = screen.get();
                screens_.push_back(std::move(screen));
                PreloadPageAssets(loaded);
                Notify(&qrObserver<vylStoryManager>::OnScreenLoaded, loaded);
            } while (cursor->NextSibling("Screen"));
            cursor->LeaveChild();
        }
        cursor->LeaveChild();
    }

    cast_.ClearMembers();
    if (cursor->EnterChild("Cast")) {
        cast_.Load(cursor);
        cursor->LeaveChild();
    }
}

// The player's snapshot of the story comes from here and replaces the structure at the story's
// end, so a part that is not written does not come back.
void vylStoryManager::WriteStructure(qrXML* cursor) const {
    if (!cursor) return;
    // Global and Screens are left out when empty, while Cast is always written; ReadStructure
    // accepts a file without any of them.
    if (!globalLayers_.empty()) {
        cursor->AddChild("Global");
        for (const auto& layer : globalLayers_) {
            cursor->AddChild("Layer");
            layer->Save(cursor, true);
            cursor->LeaveChild();
        }
        cursor->LeaveChild();
    }
    for (const auto& chapter : chapters_) {
        cursor->AddChild("Chapter");
        cursor->WriteString("name", chapter->GetName());
        // Left out when false, which is what ReadChapter assumes for a missing attribute.
        cursor->WriteBoolIfTrue("closed", chapter->IsClosed());
        for (const auto& page : chapter->GetPages()) {
            cursor->AddChild("Page");
            page->Save(cursor);
            cursor->LeaveChild();
        }
        cursor->LeaveChild();
    }
    if (!screens_.empty()) {
        cursor->AddChild("Screens");
        for (const auto& screen : screens_) {
            cursor->AddChild("Screen");
            screen->Save(cursor);
            cursor->LeaveChild();
        }
        cursor->LeaveChild();
    }
    cursor->AddChild("Cast");
    cast_.Save(cursor);
    cursor->LeaveChild();
}

// ---------------------------------------------------------------- pages

vylChapter* vylStoryManager::GetChapter(unsigned index) const {
    return index < chapters_.size() ? chapters_[index].get() : nullptr;
}

void vylStoryManager::CollectPages(std::list<vylPage*>& out) const {
    for (const auto& chapter : chapters_)
        for (const auto& page : chapter->GetPages())
            out.push_back(page.get());
}

// A page with 2 threads counts 3 and a screen with none counts 1, together 4.
std::size_t vylStoryManager::CountActionLists() const {
    std::size_t count = 0;
    for (const auto& chapter : chapters_)
        for (const auto& page : chapter->GetPages())
            count += 1 + page->GetThreads().size();
    for (const auto& screen : screens_)
        count += 1 + screen->GetThreads().size();
    return count;
}

vylPage* vylStoryManager::GetNextPage(const vylPage* page) const {
    if (!page || !page->GetChapter()) return nullptr;
    const vylChapter* chapter = page->GetChapter();
    if (vylPage* next = chapter->GetNextPage(page)) return next;
    const auto here = std::find_if(chapters_.begin(), chapters_.end(),
                                   [chapter](const auto& candidate) { return candidate.get() == chapter; });
    // A page whose chapter is not part of this structure has no successor here.
    if (here == chapters_.end()) return nullptr;
    // Empty chapters are passed over: after the last page of chapter 0, with chapter 1 empty,
    // comes the first page of chapter 2.
    for (auto it = here + 1; it != chapters_.end(); ++it)
        if ((*it)->GetPageCount() > 0) return (*it)->GetPage(0);
    return nullptr;
}

vylPage* vylStoryManager::ResolveDestination(std::int32_t code) const {
    switch (code) {
    case kNoPage:
        return nullptr;
    // Stops at the end of the chapter, unlike GetNextPage. The player's ResolveJump handles this
    // code itself to run on into later chapters.
    case kNextPage: {
        vylPage* current = stage_.GetPage();
        return current && current->GetChapter() ? current->GetChapter()->GetNextPage(current) : nullptr;
    }
    case kNextChapter: {
        const vylPage* current = stage_.GetPage();
        if (!current || !current->GetChapter()) return nullptr;
        // The last chapter has no follower and is left out by the bound, which also holds with no
        // chapters, where size() - 1 would wrap around.
        for (std::size_t i = 0; i + 1 < chapters_.size(); ++i)
            if (chapters_[i].get() == current->GetChapter()) return chapters_[i + 1]->GetPage(0);
        return nullptr;
    }
    case kPreviousPage: {
        vylStoryPlayerLink* player = vylStoryPlayerLink::Current();
        // The previous page is known to the player, and only while a story runs.
        return player && player->IsRunning() ? player->GetPreviousPage() : nullptr;
    }
    default:
        break;
    }
    // Other codes are page uids; the counter starts at 10 after a reset, clear of the codes 0 to
    // 3.
    for (const auto& chapter : chapters_)
        for (const auto& page : chapter->GetPages())
            if (page->GetStoredUID() == code) return page.get();
    for (const auto& screen : screens_)
        if (screen->GetStoredUID() == code) return screen.get();
    return nullptr;
}

void vylStoryManager::SetCurrentPage(vylPage* page, std::int32_t tag) {
    CloseAllScreens();
    vylPage* old = stage_.GetPage();
    // Observers hear this while the old page is still current and its live objects still exist;
    // the page is null when none was set.
    Notify(&qrObserver<vylStoryManager>::OnCurrentPageChanging, old);
    if (old) {
        // The definitions take their state from the live objects, so this must come before the
        // release.
        old->GetScene().SyncDefinitions();
        old->GetScene().ReleaseInstances();
    }
    currentPageTag_ = tag;
    stage_.SetPage(page);
    // The tag and the page are both in place by now, so an observer that asks for the current page
    // gets the new one, or null.
    Notify(&qrObserver<vylStoryManager>::OnCurrentPageChanged, page);
}

void vylStoryManager::GetPosition(vylStoryPosition& position) const {
    position = vylStoryPosition();
    const vylPage* current = stage_.GetPage();
    if (!current) return;
    if (const vylChapter* chapter = current->GetChapter()) {
        position.pageName = current->GetName();
        position.chapterName = chapter->GetName();
        for (std::size_t i = 0; i < chapters_.size(); ++i)
            if (chapters_[i].get() == chapter) position.chapterIndex = static_cast<std::int32_t>(i);
        position.pageIndex = chapter->IndexOfPage(current);
        return;
    }
    // Outside a chapter, only a page of kind 1, a screen, has a position to record; otherwise the
    // defaults stand.
    if (current->GetPageKind() != 1) return;
    position.pageName = current->GetName();
    // For a screen this field holds the uid, not a place in the list, and SetPosition searches by
    // it.
    position.pageIndex = current->GetStoredUID();
    position.isScreen = true;
}

void vylStoryManager::SetPosition(const vylStoryPosition& position) {
    vylPage* page = nullptr;
    if (position.isScreen) {
        // For a screen, -1 means that none is named.
        if (position.pageIndex != -1) {
            for (const auto& screen : screens_)
                if (screen->GetStoredUID() == position.pageIndex) {
                    page = screen.get();
                    break;
                }
        }
    } else if (position.pageIndex >= 0 && position.chapterIndex >= 0) {
        if (const vylChapter* chapter = GetChapter(static_cast<unsigned>(position.chapterIndex)))
            page = chapter->GetPage(static_cast<unsigned>(position.pageIndex));
    }
    // The names in the position are not consulted. A position that matches nothing still closes
    // the screens and leaves the stage without a page.
    SetCurrentPage(page, 0);
}

vylSceneLayer* vylStoryManager::FindGlobalLayer(const std::string& name) const {
    // With two layers of the same name, the first in file order is found.
    for (const auto& layer : globalLayers_)
        if (layer->GetName() == name) return layer.get();
    return nullptr;
}

void vylStoryManager::PreloadPageAssets(vylPage* page) {
    if (!page) return;
    // The page is written to a temporary document and its assets are gathered from that, so what
    // Save writes decides what is counted.
    qrXML document("Root");
    page->Save(&document);
    qrAssetDependencies assets;
    assets.CollectFromXml(&document);
    vylProjectManager* project = vylProjectManager::Instance();
    for (const auto& [key, asset] : assets.GetAssets())
        project->AddAssetUse(asset.name, asset.type, asset.count);
    // Sent after the loop, so observers find all of the page's uses already added to the project.
    vylPreloadNotifier::Instance()->Notify(&qrObserver<vylPreloadNotifier>::OnPreload, 1);
}
