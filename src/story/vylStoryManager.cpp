// The story structure: reading and writing it, successors and destinations, the current page,
// positions, the stage and the stack of open screens.
#include "story/vylStoryManager.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "assets/qrAssetDependencies.h"
#include "core/qrAssert.h"
#include "core/qrDebug.h"
#include "core/qrXML.h"
#include "scene/objects/qrActiveContainer.h"
#include "scene/objects/qrContainer.h"
#include "story/vylActionRunner.h"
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

vylStoryManager* gCurrent = nullptr;

// Page uids start here after a reset.
constexpr std::int32_t kFirstPageUid = 10;
// The seed of the uids of global layers' objects read without one ("glob").
constexpr std::uint32_t kGlobalLayerSeed = 0x676C6F62u;

vylActionRunner* PlayerRunner() {
    vylStoryPlayerLink* player = vylStoryPlayerLink::Current();
    return player ? player->GetActionRunner() : nullptr;
}

// Calls the function with every object of the scene's shared layers.
template <class Function>
void ForEachSharedObject(const vylScene& scene, Function function) {
    for (unsigned l = 0; l < scene.GetLayerCount(); ++l) {
        const vylSceneLayer* layer = scene.GetLayerByIndex(l);
        if (!layer || !layer->IsShared()) continue;
        for (const auto& object : layer->GetObjects())
            function(*object);
    }
}

} // namespace

vylStoryManager::vylStoryManager() {
    gCurrent = this;
}

vylStoryManager::~vylStoryManager() {
    Reset();
    if (gCurrent == this) gCurrent = nullptr;
}

vylStoryManager* vylStoryManager::Current() {
    return gCurrent;
}

void vylStoryManager::Reset() {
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
    currentPage_ = nullptr;
    nextPageUid_ = kFirstPageUid;
    cast_.ClearMembers();
    // The actors stood in the scenes just buried.
    cast_.ForgetActorObjects();
}

// ---------------------------------------------------------------- XML

void vylStoryManager::SettleUID(vylPage* page, bool explicitUid, std::vector<std::int32_t>& explicitUids) {
    const std::int32_t uid = page->GetUID();
    if (uid >= nextPageUid_) nextPageUid_ = uid + 1;
    if (!explicitUid) return;
    if (std::find(explicitUids.begin(), explicitUids.end(), uid) != explicitUids.end())
        qrDebug::Instance()->Warning("Story: the page uid %d is given to more than one page ('%s')", uid,
                                     page->GetName().c_str());
    explicitUids.push_back(uid);
}

void vylStoryManager::ReadChapter(qrXML* cursor, std::vector<std::int32_t>& explicitUids) {
    auto chapter = std::make_unique<vylChapter>(cursor->ReadString("name", ""));
    chapter->SetClosed(cursor->ReadBool("closed", false));
    nextPageUid_ += cursor->CountChildren("Page");
    if (cursor->EnterChild("Page")) {
        do {
            const bool explicitUid = cursor->HasAttribute("uid");
            auto page = std::make_unique<vylPage>();
            page->Load(cursor);
            SettleUID(page.get(), explicitUid, explicitUids);
            chapter->AddPage(page.release(), false);
        } while (cursor->NextSibling("Page"));
        cursor->LeaveChild();
    }
    chapters_.push_back(std::move(chapter));
}

void vylStoryManager::ReadStructure(qrXML* cursor) {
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

void vylStoryManager::WriteStructure(qrXML* cursor) const {
    if (!cursor) return;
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

vylPage* vylStoryManager::GetNextPage(const vylPage* page) const {
    if (!page || !page->GetChapter()) return nullptr;
    const vylChapter* chapter = page->GetChapter();
    if (vylPage* next = chapter->GetNextPage(page)) return next;
    const auto here = std::find_if(chapters_.begin(), chapters_.end(),
                                   [chapter](const auto& candidate) { return candidate.get() == chapter; });
    if (here == chapters_.end()) return nullptr;
    for (auto it = here + 1; it != chapters_.end(); ++it)
        if ((*it)->GetPageCount() > 0) return (*it)->GetPage(0);
    return nullptr;
}

vylPage* vylStoryManager::ResolveDestination(std::int32_t code) const {
    switch (code) {
    case kNoPage:
        return nullptr;
    case kNextPage:
        return currentPage_ && currentPage_->GetChapter()
                   ? currentPage_->GetChapter()->GetNextPage(currentPage_)
                   : nullptr;
    case kNextChapter: {
        if (!currentPage_ || !currentPage_->GetChapter()) return nullptr;
        for (std::size_t i = 0; i + 1 < chapters_.size(); ++i)
            if (chapters_[i].get() == currentPage_->GetChapter()) return chapters_[i + 1]->GetPage(0);
        return nullptr;
    }
    case kPreviousPage: {
        vylStoryPlayerLink* player = vylStoryPlayerLink::Current();
        return player && player->IsRunning() ? player->GetPreviousPage() : nullptr;
    }
    default:
        break;
    }
    for (const auto& chapter : chapters_)
        for (const auto& page : chapter->GetPages())
            if (page->GetStoredUID() == code) return page.get();
    for (const auto& screen : screens_)
        if (screen->GetStoredUID() == code) return screen.get();
    return nullptr;
}

void vylStoryManager::SetCurrentPage(vylPage* page, std::int32_t tag) {
    CloseAllScreens();
    Notify(&qrObserver<vylStoryManager>::OnCurrentPageChanging, currentPage_);
    if (currentPage_) {
        currentPage_->GetScene().SyncDefinitions();
        currentPage_->GetScene().ReleaseInstances();
    }
    currentPageTag_ = tag;
    currentPage_ = page;
    Notify(&qrObserver<vylStoryManager>::OnCurrentPageChanged, page);
}

vylScene* vylStoryManager::GetCurrentScene() const {
    if (currentScreen_) return &currentScreen_->GetScene();
    return currentPage_ ? &currentPage_->GetScene() : nullptr;
}

void vylStoryManager::GetPosition(vylStoryPosition& position) const {
    position = vylStoryPosition();
    if (!currentPage_) return;
    if (const vylChapter* chapter = currentPage_->GetChapter()) {
        position.pageName = currentPage_->GetName();
        position.chapterName = chapter->GetName();
        for (std::size_t i = 0; i < chapters_.size(); ++i)
            if (chapters_[i].get() == chapter) position.chapterIndex = static_cast<std::int32_t>(i);
        position.pageIndex = chapter->IndexOfPage(currentPage_);
        return;
    }
    if (currentPage_->GetPageKind() != 1) return;
    position.pageName = currentPage_->GetName();
    position.pageIndex = currentPage_->GetStoredUID();
    position.isScreen = true;
}

void vylStoryManager::SetPosition(const vylStoryPosition& position) {
    vylPage* page = nullptr;
    if (position.isScreen) {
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
    SetCurrentPage(page, 0);
}

// ---------------------------------------------------------------- stage and screens

bool vylStoryManager::BuildCurrentStage(qrObject* container) {
    if (!currentPage_) return false;
    CloseAllScreens();
    const bool built = currentPage_->GetScene().BuildStage(container);
    CreateScreenContainer(container);
    return built;
}

void vylStoryManager::CreateScreenContainer(qrObject* parent) {
    if (screenContainer_) CloseAllScreens();
    if (!parent || !vylStoryPlayerLink::IsStoryRunning()) return;
    screenContainer_ = parent->AddChild(new qrContainer());
}

void vylStoryManager::OpenScreen(vylScreenPage* screen) {
    if (!screen || screen == currentScreen_) return;
    if (screen->IsExclusive())
        while (!openScreens_.empty())
            CloseTopScreen();

    const auto open = std::find_if(openScreens_.begin(), openScreens_.end(),
                                   [screen](const vylOpenScreen& entry) { return entry.screen == screen; });
    if (open != openScreens_.end()) {
        // Open below another: to the top, drawn above the others, animated in again, and its
        // shared objects, which the screens above it took, its own again.
        KeepSharedDrawings(screen->GetScene());
        openScreens_.splice(openScreens_.begin(), openScreens_, open);
        qrObject* root = openScreens_.front().root;
        if (qrObject* parent = root ? root->GetParent() : nullptr) {
            parent->RemoveChild(root, false);
            parent->AddChild(root, false);
        }
        SeatSharedObjects(screen->GetScene());
        if (screen->HasAnimation()) screen->PlayEnterTransition(root);
        currentScreen_ = screen;
    } else {
        if (!screenContainer_) return;
        auto* root = new qrActiveContainer();
        screenContainer_->AddChild(root);
        qrVector2 canvas;
        if (vylProjectManager::Exists()) {
            const vylProjectManager* project = vylProjectManager::Instance();
            canvas = {static_cast<float>(project->GetCanvasWidth()),
                      static_cast<float>(project->GetCanvasHeight())};
        }
        root->SetSize(canvas);
        root->SetPivot(qrVector2{canvas.x / 2.0f, canvas.y / 2.0f});
        root->SetPosition(qrVector2{canvas.x / 2.0f, canvas.y / 2.0f});
        // What draws its shared objects below it, as it builds its own.
        KeepSharedDrawings(screen->GetScene());
        openScreens_.push_front(vylOpenScreen{root, screen, {}});
        ForEachSharedObject(screen->GetScene(), [this](vylObject& object) {
            openScreens_.front().sharedAtOpen.emplace_back(&object);
        });
        currentScreen_ = screen;
        screen->Open(root);
    }
    if (vylActionRunner* runner = PlayerRunner())
        runner->PushContext(&screen->GetActionList(), screen->GetUID());
}

vylScreenPage* vylStoryManager::CloseTopScreen() {
    if (openScreens_.empty()) return nullptr;
    const vylOpenScreen top = openScreens_.front();
    KeepSharedDrawings(top.screen->GetScene());
    top.screen->Close();
    // The handlers that closing runs queue their screen commands for the next frame: the
    // screen leaving is still the top one.
    QR_ASSERT(!openScreens_.empty() && openScreens_.front().screen == top.screen,
              "the screen closed is the top one");
    if (top.screen->HasAnimation()) {
        top.screen->PlayLeaveTransition(top.root);
    } else if (qrObject* parent = top.root->GetParent()) {
        parent->RemoveChild(top.root, true);
    } else {
        delete top.root;
    }
    openScreens_.pop_front();
    currentScreen_ = openScreens_.empty() ? nullptr : openScreens_.front().screen;
    SeatSharedObjects(top.screen->GetScene());
    ForgetWhatCameWith(top);
    // Its actions go wherever they stand: a thread it started may run above them, and a
    // screen's list left behind would hold the story at its end for good.
    if (vylActionRunner* runner = PlayerRunner()) runner->RemoveContexts(top.screen->GetUID());
    return top.screen;
}

void vylStoryManager::CloseAllScreens() {
    vylActionRunner* runner = openScreens_.empty() ? nullptr : PlayerRunner();
    for (const vylOpenScreen& open : openScreens_)
        KeepSharedDrawings(open.screen->GetScene());
    // The open screens' objects let go of the live objects deleted below.
    for (const vylOpenScreen& open : openScreens_) {
        open.screen->GetScene().DetachObjectInstances();
        if (runner) runner->RemoveContexts(open.screen->GetUID());
    }
    if (screenContainer_) {
        if (qrObject* parent = screenContainer_->GetParent())
            parent->RemoveChild(screenContainer_, true);
        else
            delete screenContainer_;
        screenContainer_ = nullptr;
    }
    const std::list<vylOpenScreen> closed = std::move(openScreens_);
    openScreens_.clear();
    currentScreen_ = nullptr;
    // The page's shared objects are its own again.
    for (const vylOpenScreen& open : closed)
        SeatSharedObjects(open.screen->GetScene());
    for (const vylOpenScreen& open : closed)
        ForgetWhatCameWith(open);
}

vylScene* vylStoryManager::GetActorScene(const std::string& id) const {
    if (!cast_.GetActorObject(id)) return nullptr;
    if (currentPage_ && cast_.GetActorOnStage(id, &currentPage_->GetScene()))
        return &currentPage_->GetScene();
    for (const vylOpenScreen& open : openScreens_)
        if (cast_.GetActorOnStage(id, &open.screen->GetScene())) return &open.screen->GetScene();
    return nullptr;
}

// What stood on a closed screen alone leaves its scene as it closes: the actors of its own layers,
// and whatever came into its shared layers while it was open (the actors it brought there, what
// its scripts made there) that nothing on stage draws any more. Its objects let go of their live
// objects as it closed, and those of its shared layers went back to what draws them below; what
// came into a shared layer with it is listed by the page's scene too, yet stood on the screen
// alone, and what the page put there is the page's. Actors are told by their objects, not by the
// cast's entries: a page left from a screen (by a jump or a loaded game) has the cast let go of
// every actor before the screens close. An entry kept for them would have the actor count as on
// stage, and a save list it though the page never showed it. The screen opened again starts as
// written, its entrances bring its actors on anew instead of it showing them once more beside the
// new ones, and the next page showing a shared layer shows no stray of what stood on the screen.
// What its scripts made in its own layers stays with it, as the rest of its own layers does.
void vylStoryManager::ForgetWhatCameWith(const vylOpenScreen& closed) {
    std::unordered_set<const vylObject*> before;
    for (const qrWeakRef<vylObject>& object : closed.sharedAtOpen)
        if (const vylObject* there = object.Get()) before.insert(there);
    vylScene& scene = closed.screen->GetScene();
    std::vector<vylObject*> gone;
    for (unsigned l = 0; l < scene.GetLayerCount(); ++l) {
        const vylSceneLayer* layer = scene.GetLayerByIndex(l);
        for (const auto& object : layer->GetObjects()) {
            if (object->GetInstance()) continue;
            const bool came = layer->IsShared() ? !before.count(object.get()) : object->IsActor();
            if (came) gone.push_back(object.get());
        }
    }
    for (vylObject* object : gone) {
        cast_.ForgetActorObject(object);
        scene.RemoveObject(object, false);
        // A handler of its own may be running what closed the screen.
        vylGraveyard::Bury(std::unique_ptr<vylObject>(object));
    }
}

int vylStoryManager::StageRank(const qrObject* live) const {
    if (!live || !live->GetParent()) return -1;
    for (const qrObject* at = live; at; at = at->GetParent()) {
        int rank = static_cast<int>(openScreens_.size());
        for (const vylOpenScreen& open : openScreens_) {
            if (open.root == at) return rank;
            --rank;
        }
        if (at == screenContainer_) return -1;
    }
    return 0;
}

std::unordered_multimap<const vylObject*, qrObject*> vylStoryManager::SharedDrawingsByObject() const {
    std::unordered_multimap<const vylObject*, qrObject*> byObject;
    byObject.reserve(sharedDrawings_.size());
    for (const SharedDrawing& drawing : sharedDrawings_)
        if (vylObject* object = drawing.object.Get()) byObject.emplace(object, drawing.live.Get());
    return byObject;
}

vylScene::PageDrawing vylStoryManager::PageDrawings() const {
    if (openScreens_.empty()) return {};
    // A screen that shows a shared layer took its objects for its own, drawn as the story wrote
    // them; the page's pictures of them, with where the page moved them, are kept aside.
    auto byObject = std::make_shared<const std::unordered_multimap<const vylObject*, qrObject*>>(
        SharedDrawingsByObject());
    return [this, byObject](const vylObject& object, qrObject*& live) {
        live = object.GetInstance();
        if (!live || StageRank(live) == 0) return true;
        const auto [first, last] = byObject->equal_range(&object);
        for (auto drawing = first; drawing != last; ++drawing) {
            if (StageRank(drawing->second) != 0) continue;
            live = drawing->second;
            return true;
        }
        return false;
    };
}

void vylStoryManager::KeepSharedDrawings(const vylScene& scene) {
    std::erase_if(sharedDrawings_,
                  [](const SharedDrawing& drawing) { return !drawing.object || !drawing.live; });
    // Looked up through an index: a shared layer may hold thousands of objects.
    std::set<std::pair<const vylObject*, const qrObject*>> kept;
    for (const SharedDrawing& drawing : sharedDrawings_)
        kept.emplace(drawing.object.Get(), drawing.live.Get());
    ForEachSharedObject(scene, [this, &kept](vylObject& object) {
        qrObject* live = object.GetInstance();
        if (live && kept.emplace(&object, live).second)
            sharedDrawings_.push_back(SharedDrawing{&object, live});
    });
}

// Reopening a screen, or closing the one on top (in any order of opening), changes which screen
// is the topmost to show a shared layer; what each screen took from below when it opened says
// nothing about that any more.
void vylStoryManager::SeatSharedObjects(const vylScene& scene) {
    const auto byObject = SharedDrawingsByObject();
    ForEachSharedObject(scene, [this, &byObject](vylObject& object) {
        qrObject* seated = object.GetInstance();
        int best = StageRank(seated);
        const auto [first, last] = byObject.equal_range(&object);
        for (auto drawing = first; drawing != last; ++drawing) {
            qrObject* live = drawing->second;
            const int rank = StageRank(live);
            if (rank <= best) continue;
            seated = live;
            best = rank;
        }
        if (best < 0) seated = nullptr;
        if (seated == object.GetInstance()) return;
        object.AttachInstance(seated, false);
        if (seated)
            object.BindScripts();
        else
            object.ReleaseScripts();
    });
    if (openScreens_.empty()) sharedDrawings_.clear();
}

void vylStoryManager::Validate() const {
    QR_ASSERT(currentScreen_ == (openScreens_.empty() ? nullptr : openScreens_.front().screen),
              "the current screen is the top open one");
    QR_ASSERT(openScreens_.empty() || screenContainer_, "open screens stand in the open-screens container");
    for (auto open = openScreens_.begin(); open != openScreens_.end(); ++open) {
        QR_ASSERT(open->screen && open->root, "an open screen has its container");
        const bool twice =
            std::any_of(std::next(open), openScreens_.end(),
                        [open](const vylOpenScreen& other) { return other.screen == open->screen; });
        QR_ASSERT(!twice, "a screen is open once");
    }
}

const vylOpenScreen* vylStoryManager::GetTopScreen() const {
    return openScreens_.empty() ? nullptr : &openScreens_.front();
}

vylSceneLayer* vylStoryManager::FindGlobalLayer(const std::string& name) const {
    for (const auto& layer : globalLayers_)
        if (layer->GetName() == name) return layer.get();
    return nullptr;
}

void vylStoryManager::PreloadPageAssets(vylPage* page) {
    if (!page) return;
    qrXML document("Root");
    page->Save(&document);
    qrAssetDependencies assets;
    assets.CollectFromXml(&document);
    vylProjectManager* project = vylProjectManager::Instance();
    for (const auto& [key, asset] : assets.GetAssets())
        project->AddAssetUse(asset.name, asset.type, asset.count);
    vylPreloadNotifier::Instance()->Notify(&qrObserver<vylPreloadNotifier>::OnPreload, 1);
}
