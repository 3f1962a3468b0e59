// What stands on stage: the page, the stack of open screens, the seats of the shared objects
// the screens draw and the bound over them all.
#include "story/vylOnStage.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "core/qrAssert.h"
#include "core/qrDebug.h"
#include "scene/objects/qrActiveContainer.h"
#include "scene/objects/qrContainer.h"
#include "story/vylActionRunner.h"
#include "story/vylCastManager.h"
#include "story/vylGraveyard.h"
#include "story/vylObject.h"
#include "story/vylPage.h"
#include "story/vylProjectManager.h"
#include "story/vylSceneLayer.h"
#include "story/vylScreenPage.h"
#include "story/vylStoryPlayerLink.h"

namespace {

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

// A container the size of the canvas, centred on it: what an open screen is built into.
qrObject* NewScreenRoot() {
    auto* root = new qrActiveContainer();
    qrVector2 canvas;
    if (vylProjectManager::Exists()) {
        const vylProjectManager* project = vylProjectManager::Instance();
        canvas = {static_cast<float>(project->GetCanvasWidth()),
                  static_cast<float>(project->GetCanvasHeight())};
    }
    root->SetSize(canvas);
    root->SetPivot(qrVector2{canvas.x / 2.0f, canvas.y / 2.0f});
    root->SetPosition(qrVector2{canvas.x / 2.0f, canvas.y / 2.0f});
    return root;
}

} // namespace

vylOnStage::vylOnStage(vylCastManager& cast) : cast_(cast) {}

vylOnStage::~vylOnStage() = default;

void vylOnStage::SetPage(vylPage* page) {
    QR_ASSERT(openScreens_.empty(), "the page changes with no screen open over it");
    page_ = page;
}

bool vylOnStage::Build(qrObject* container) {
    if (!page_) return false;
    CloseAllScreens();
    vylScene& scene = page_->GetScene();
    // Its shared layers as they stand now: scripts and saved games may have filled them since
    // the story was read.
    const bool built = scene.BuildStage(container, vylScene::MaxSceneObjects());
    if (scene.GetLeftOut() > 0)
        qrDebug::Instance()->Warning(
            "Scene: the page \"%s\" shows more objects than may stand on stage (%zu): "
            "its last %zu objects are left out",
            page_->GetName().c_str(), vylScene::MaxSceneObjects(), scene.GetLeftOut());
    CreateScreenContainer(container);
    return built;
}

void vylOnStage::CreateScreenContainer(qrObject* parent) {
    if (screenContainer_) CloseAllScreens();
    if (!parent || !vylStoryPlayerLink::IsStoryRunning()) return;
    screenContainer_ = parent->AddChild(new qrContainer());
}

void vylOnStage::OpenScreen(vylScreenPage* screen) {
    if (!screen || screen == GetCurrentScreen()) return;
    if (screen->IsExclusive())
        while (!openScreens_.empty())
            CloseTopScreen();

    const auto open = std::find_if(openScreens_.begin(), openScreens_.end(),
                                   [screen](const vylOpenScreen& entry) { return entry.screen == screen; });
    if (open != openScreens_.end()) {
        // Open below another: to the top, drawn above the others, animated in again, and its
        // shared objects, which the screens above it took, its own again.
        openScreens_.splice(openScreens_.begin(), openScreens_, open);
        qrObject* root = openScreens_.front().root;
        if (qrObject* parent = root ? root->GetParent() : nullptr) {
            parent->RemoveChild(root, false);
            parent->AddChild(root, false);
        }
        RaiseDrawingsOf(*screen);
        if (screen->HasAnimation()) screen->PlayEnterTransition(root);
    } else {
        if (!screenContainer_) return;
        const std::size_t room = vylScene::RoomAfter(Standing());
        qrObject* root = screenContainer_->AddChild(NewScreenRoot());
        KeepDrawingsBelow(screen->GetScene());
        openScreens_.push_front(vylOpenScreen{root, screen});
        screen->Open(root, room);
        TakeDrawingsOf(*screen);
        ReportLeftOut(*screen);
        screen->Enter();
    }
    if (vylActionRunner* runner = PlayerRunner())
        runner->PushContext(&screen->GetActionList(), screen->GetUID());
}

vylScreenPage* vylOnStage::CloseTopScreen() {
    if (openScreens_.empty()) return nullptr;
    const vylOpenScreen top = openScreens_.front();
    std::vector<Leaving> leaving;
    CollectCameWith(top, leaving);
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
    LowerDrawingsOf(*top.screen, leaving);
    if (openScreens_.empty()) seats_.clear();
    ForgetWhatCameWith(top, leaving);
    // Its actions go wherever they stand: a thread it started may run above them, and a
    // screen's list left behind would hold the story at its end for good.
    if (vylActionRunner* runner = PlayerRunner()) runner->RemoveContexts(top.screen->GetUID());
    return top.screen;
}

void vylOnStage::CloseAllScreens() {
    vylActionRunner* runner = openScreens_.empty() ? nullptr : PlayerRunner();
    std::vector<Leaving> leaving;
    for (const vylOpenScreen& open : openScreens_)
        CollectCameWith(open, leaving);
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
    // The page's shared objects are its own again; each seat is visited once, by the first
    // closed screen that shows its layer.
    for (const vylOpenScreen& open : closed)
        ForEachSharedObject(open.screen->GetScene(), [&](vylObject& object) {
            Seat* seat = FindSeat(object);
            if (!seat) return;
            std::erase_if(seat->drawings, [](const Drawing& drawing) { return drawing.screen != nullptr; });
            Lower(object, *seat, open.screen->GetScene(), leaving);
            seats_.erase(&object);
        });
    seats_.clear();
    for (const vylOpenScreen& open : closed)
        ForgetWhatCameWith(open, leaving);
}

const vylOpenScreen* vylOnStage::GetTopScreen() const {
    return openScreens_.empty() ? nullptr : &openScreens_.front();
}

vylScreenPage* vylOnStage::GetCurrentScreen() const {
    return openScreens_.empty() ? nullptr : openScreens_.front().screen;
}

vylScene* vylOnStage::GetCurrentScene() const {
    if (vylScreenPage* screen = GetCurrentScreen()) return &screen->GetScene();
    return page_ ? &page_->GetScene() : nullptr;
}

vylScene* vylOnStage::GetActorScene(const std::string& id) const {
    if (!cast_.GetActorObject(id)) return nullptr;
    if (page_ && cast_.GetActorOnStage(id, &page_->GetScene())) return &page_->GetScene();
    for (const vylOpenScreen& open : openScreens_)
        if (cast_.GetActorOnStage(id, &open.screen->GetScene())) return &open.screen->GetScene();
    return nullptr;
}

vylScene::PageDrawing vylOnStage::PageDrawings() const {
    if (openScreens_.empty()) return {};
    // A screen that shows a shared layer took its objects for its own, drawn as the story wrote
    // them; the page's pictures of them, with where the page moved them, are kept in the seats.
    return [this](const vylObject& object, qrObject*& live) {
        live = nullptr;
        if (const Seat* seat = FindSeat(object)) {
            if (!seat->thePages) return false;
            const Drawing* bottom = seat->drawings.empty() ? nullptr : &seat->drawings.front();
            if (bottom && !bottom->screen) live = bottom->live.Get();
            return true;
        }
        if (HolderOf(object)) return false;
        live = object.GetInstance();
        return true;
    };
}

// ---------------------------------------------------------------- the bound

bool vylOnStage::IsOnStage(const vylScene& scene) const {
    if (page_ && &page_->GetScene() == &scene) return true;
    return std::any_of(openScreens_.begin(), openScreens_.end(),
                       [&scene](const vylOpenScreen& open) { return &open.screen->GetScene() == &scene; });
}

std::size_t vylOnStage::Standing() const {
    std::size_t count = page_ ? page_->GetScene().GetSceneObjectCount() : 0;
    for (const vylOpenScreen& open : openScreens_)
        count += open.screen->GetScene().GetSceneObjectCount();
    return count;
}

std::size_t vylOnStage::CountedWith(const vylScene& scene) const {
    return IsOnStage(scene) ? Standing() : scene.GetSceneObjectCount();
}

void vylOnStage::ReportLeftOut(const vylScreenPage& screen) const {
    const std::size_t leftOut = screen.GetScene().GetLeftOut();
    if (leftOut == 0) return;
    qrDebug::Instance()->Warning("Scene: the screen \"%s\" would take what stands on stage past %zu objects "
                                 "(the page's and every open screen's together): its last %zu objects are "
                                 "left out",
                                 screen.GetName().c_str(), vylScene::MaxSceneObjects(), leftOut);
}

// ---------------------------------------------------------------- seats

const vylScreenPage* vylOnStage::HolderOf(const vylObject& object) const {
    const qrObject* live = object.GetInstance();
    const qrObject* parent = live ? live->GetParent() : nullptr;
    if (!parent) return nullptr;
    for (const vylOpenScreen& open : openScreens_)
        if (open.root == parent) return open.screen;
    return nullptr;
}

vylOnStage::Seat* vylOnStage::FindSeat(const vylObject& object) {
    const auto found = seats_.find(&object);
    if (found == seats_.end()) return nullptr;
    // Another object where a deleted one stood.
    if (found->second.object.Get() == &object) return &found->second;
    seats_.erase(found);
    return nullptr;
}

const vylOnStage::Seat* vylOnStage::FindSeat(const vylObject& object) const {
    const auto found = seats_.find(&object);
    return found != seats_.end() && found->second.object.Get() == &object ? &found->second : nullptr;
}

void vylOnStage::Seat::Reseat(vylObject& seated) {
    std::erase_if(drawings, [](const Drawing& drawing) { return !drawing.live; });
    qrObject* live = drawings.empty() ? nullptr : drawings.back().live.Get();
    if (live == seated.GetInstance()) return;
    seated.AttachInstance(live, false);
    if (live)
        seated.BindScripts();
    else
        seated.ReleaseScripts();
}

// An object without a seat has one drawing, its live object, on the screen it came with (found
// by the screen's container) or the page's; the page's when it has none.
void vylOnStage::KeepDrawingsBelow(const vylScene& scene) {
    ForEachSharedObject(scene, [this](vylObject& object) {
        if (FindSeat(object)) return;
        Seat seat{&object, true, {}};
        const vylScreenPage* holder = HolderOf(object);
        seat.thePages = holder == nullptr;
        if (qrObject* live = object.GetInstance()) seat.drawings.push_back(Drawing{holder, live});
        seats_.insert_or_assign(&object, std::move(seat));
    });
}

void vylOnStage::TakeDrawingsOf(const vylScreenPage& screen) {
    ForEachSharedObject(screen.GetScene(), [this, &screen](vylObject& object) {
        Seat* seat = FindSeat(object);
        if (!seat) return; // came as it opened: its own alone
        if (qrObject* live = object.GetInstance())
            seat->drawings.push_back(Drawing{&screen, live});
        else
            seat->Reseat(object); // not built: the drawing below stays
    });
}

void vylOnStage::RaiseDrawingsOf(const vylScreenPage& screen) {
    ForEachSharedObject(screen.GetScene(), [this, &screen](vylObject& object) {
        Seat* seat = FindSeat(object);
        if (!seat) return;
        const auto own =
            std::find_if(seat->drawings.begin(), seat->drawings.end(),
                         [&screen](const Drawing& drawing) { return drawing.screen == &screen; });
        if (own == seat->drawings.end()) return;
        std::rotate(own, std::next(own), seat->drawings.end());
        seat->Reseat(object);
    });
}

void vylOnStage::LowerDrawingsOf(vylScreenPage& screen, std::vector<Leaving>& leaving) {
    vylScene& scene = screen.GetScene();
    ForEachSharedObject(scene, [&](vylObject& object) {
        Seat* seat = FindSeat(object);
        if (!seat) return;
        // On top of the others, unless it left the object out.
        const auto own =
            std::find_if(seat->drawings.rbegin(), seat->drawings.rend(),
                         [&screen](const Drawing& drawing) { return drawing.screen == &screen; });
        if (own != seat->drawings.rend()) seat->drawings.erase(std::next(own).base());
        Lower(object, *seat, scene, leaving);
    });
}

void vylOnStage::Lower(vylObject& object, Seat& seat, vylScene& scene, std::vector<Leaving>& leaving) {
    seat.Reseat(object);
    if (!seat.thePages && seat.drawings.empty()) leaving.push_back(Leaving{&scene, &object});
}

void vylOnStage::CollectCameWith(const vylOpenScreen& open, std::vector<Leaving>& leaving) const {
    vylScene& scene = open.screen->GetScene();
    ForEachSharedObject(scene, [&](vylObject& object) {
        if (!FindSeat(object) && HolderOf(object) == open.screen) leaving.push_back(Leaving{&scene, &object});
    });
}

// What stood on a closed screen alone leaves its scene as it closes: the actors of its own layers,
// and whatever came into its shared layers while screens were open (the actors it brought there,
// what its scripts made there) once the last screen drawing it closed, in whatever order they
// close. Its objects let go of their live objects as it closed, and those of its shared layers
// went back to what draws them below; what came into a shared layer with it is listed by the
// page's scene too, yet stood on screens alone, and what the page put there is the page's.
// Actors are told by their objects, not by the cast's entries: a page left from a screen (by a
// jump or a loaded game) has the cast let go of every actor before the screens close. An entry
// kept for them would have the actor count as on stage, and a save list it though the page never
// showed it. The screen opened again starts as written, its entrances bring its actors on anew
// instead of it showing them once more beside the new ones, and the next page showing a shared
// layer shows no stray of what stood on the screen. What its scripts made in its own layers stays
// with it, as the rest of its own layers does.
void vylOnStage::ForgetWhatCameWith(const vylOpenScreen& closed, std::vector<Leaving>& leaving) {
    vylScene& scene = closed.screen->GetScene();
    for (unsigned l = 0; l < scene.GetLayerCount(); ++l) {
        const vylSceneLayer* layer = scene.GetLayerByIndex(l);
        if (layer->IsShared()) continue;
        for (const auto& object : layer->GetObjects())
            if (!object->GetInstance() && object->IsActor()) leaving.push_back(Leaving{&scene, object.get()});
    }
    for (const Leaving& gone : leaving) {
        vylObject* object = gone.object.Get();
        if (!object || gone.scene != &scene) continue;
        cast_.ForgetActorObject(object);
        scene.RemoveObject(object, false);
        // A handler of its own may be running what closed the screen.
        vylGraveyard::Bury(std::unique_ptr<vylObject>(object));
    }
}

void vylOnStage::Validate() const {
    QR_ASSERT(openScreens_.empty() || screenContainer_, "open screens stand in the open-screens container");
    for (auto open = openScreens_.begin(); open != openScreens_.end(); ++open) {
        QR_ASSERT(open->screen && open->root, "an open screen has its container");
        const bool twice =
            std::any_of(std::next(open), openScreens_.end(),
                        [open](const vylOpenScreen& other) { return other.screen == open->screen; });
        QR_ASSERT(!twice, "a screen is open once");
    }
}
