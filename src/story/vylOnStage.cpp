// What stands on stage: the page, the stack of open screens, the seats of the shared objects
// the screens draw and the bound over them all.
#include "story/vylOnStage.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "core/qrAssert.h"
#include "core/qrDebug.h"
#include "scene/objects/qrActiveContainer.h"
#include "scene/objects/qrButton.h"
#include "scene/objects/qrContainer.h"
#include "story/vylActionRunner.h"
#include "story/vylCastManager.h"
#include "story/vylGraveyard.h"
#include "story/vylObject.h"
#include "story/vylPage.h"
#include "story/vylProjectManager.h"
#include "story/vylSceneLayer.h"
#include "story/vylScreenPage.h"
#include "story/vylStoryManager.h"
#include "story/vylStoryPlayerLink.h"
#include "text/qrLaidOutText.h"
#include "text/qrTextBase.h"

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

// The objects standing in the container, itself left out.
std::size_t CountUnder(const qrObject& container) {
    std::size_t count = 0;
    std::vector<const qrObject*> toVisit{&container};
    while (!toVisit.empty()) {
        const qrObject* at = toVisit.back();
        toVisit.pop_back();
        count += at->GetChildren().size();
        toVisit.insert(toVisit.end(), at->GetChildren().begin(), at->GetChildren().end());
    }
    return count;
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
    // The stage keeps it until the screen has closed and faded out.
    root->SetPinned(true);
    return root;
}

// Why fades end for `what` (a screen, an object) that the objects' bound would refuse.
std::string PastTheObjects(const std::string& what) {
    return what + " would take what stands on stage past " + std::to_string(vylScene::MaxSceneObjects()) +
           " objects";
}

// A text refused for what the texts lay out together first has the closed screens still fading
// out leave the stage, as what is refused for the objects standing does.
bool EndFadesForText(const std::string& text, std::size_t needed) {
    vylStoryManager* story = vylStoryManager::Current();
    return story && story->OnStage().EndFadingForText(text, needed);
}

// What the texts standing in the container lay out: its own children's and theirs (a button's
// looks too), none it only borrows. What deleting it frees at least.
std::size_t LaidOutUnder(const qrObject& container) {
    std::size_t bytes = 0;
    std::vector<const qrObject*> toVisit{&container};
    const auto visitOwned = [&toVisit](const qrObject& holder) {
        for (const qrObject* child : holder.GetChildren())
            if (!holder.IsLinkedChild(child)) toVisit.push_back(child);
    };
    while (!toVisit.empty()) {
        const qrObject* at = toVisit.back();
        toVisit.pop_back();
        if (const auto* text = dynamic_cast<const qrTextBase*>(at)) bytes += text->GetLaidOutBytes();
        if (const auto* button = dynamic_cast<const qrButton*>(at))
            for (int state = 0; state < qrButton::kStateCount; ++state)
                if (const qrObject* look = button->GetAppearance(static_cast<qrButtonState>(state)))
                    toVisit.push_back(look);
        visitOwned(*at);
    }
    return bytes;
}

} // namespace

vylOnStage::vylOnStage(vylCastManager& cast) : cast_(cast) {
    qrLaidOutText::SetRoomMaker(&EndFadesForText);
}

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
    screenContainer_->SetPinned(true);
}

void vylOnStage::OpenScreen(vylScreenPage* screen) {
    if (!screen || screen == GetCurrentScreen()) return;
    // Its scene stands on stage already, and its actions run, as the page: it cannot stand over
    // itself as well.
    if (screen == page_) {
        qrDebug::Instance()->Warning("Story: the screen \"%s\" is the page: opening it over itself is left "
                                     "out, and the story goes on",
                                     screen->GetName().c_str());
        return;
    }
    if (screen->IsExclusive())
        while (!openScreens_.empty())
            CloseTopScreen();

    const auto open = std::find_if(openScreens_.begin(), openScreens_.end(),
                                   [screen](const vylOpenScreen& entry) { return entry.screen == screen; });
    if (open != openScreens_.end()) {
        // Open below another: to the top, drawn above the others, animated in again, and its
        // shared objects, which the screens above it took, drawn by it again.
        SeatAll();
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
        std::size_t room = vylScene::RoomAfter(Standing());
        if (screen->GetScene().GetSceneObjectCount() > room) {
            EndFading(PastTheObjects("the screen \"" + screen->GetName() + "\""));
            room = vylScene::RoomAfter(Standing());
        }
        qrObject* root = screenContainer_->AddChild(NewScreenRoot());
        SeatAll(&screen->GetScene());
        openScreens_.push_front(vylOpenScreen{root, screen});
        screen->Open(root, room);
        TakeDrawingsOf(*screen);
        ReportLeftOut(*screen);
        screen->Enter();
    }
    if (vylActionRunner* runner = PlayerRunner())
        runner->PushScreenContext(&screen->GetActionList(), screen->GetUID());
}

vylScreenPage* vylOnStage::CloseTopScreen() {
    if (openScreens_.empty()) return nullptr;
    const vylOpenScreen top = openScreens_.front();
    SeatAll();
    top.screen->Close();
    // The handlers that closing runs queue their screen commands for the next frame: the
    // screen leaving is still the top one.
    QR_ASSERT(!openScreens_.empty() && openScreens_.front().screen == top.screen,
              "the screen closed is the top one");
    // What the handlers brought in came with it.
    SeatAll();
    openScreens_.pop_front();
    std::vector<Leaving> leaving;
    LowerDrawingsOf(*top.screen, leaving);
    CollectOwnActors(*top.screen, leaving);
    if (top.screen->HasAnimation()) {
        // It stands on stage until it has faded out: what it holds counts till then. The stage
        // no longer keeps it where it stands: its fade takes it away.
        top.root->SetPinned(false);
        top.screen->PlayLeaveTransition(top.root);
        std::erase_if(fading_, [](const Fading& closed) { return !closed.root; });
        fading_.push_back(Fading{top.root, top.screen->GetName(), CountUnder(*top.root)});
    } else {
        qrObject::DeleteHeld(top.root);
    }
    ForgetWhatCameWith(leaving);
    if (openScreens_.empty()) seats_.clear();
    // Its actions go wherever they stand: a thread it started may run above them, and a
    // screen's list left behind would hold the story at its end for good.
    if (vylActionRunner* runner = PlayerRunner()) runner->RemoveScreenContext(&top.screen->GetActionList());
    return top.screen;
}

void vylOnStage::CloseAllScreens() {
    std::vector<Leaving> leaving;
    if (!openScreens_.empty()) {
        SeatAll();
        vylActionRunner* runner = PlayerRunner();
        const std::list<vylOpenScreen> closed = std::move(openScreens_);
        openScreens_.clear();
        for (const vylOpenScreen& open : closed) {
            open.screen->GetScene().DetachOwnInstances();
            if (runner) runner->RemoveScreenContext(&open.screen->GetActionList());
        }
        // Each seat once, by the first closed screen that shows its layer: the page's objects draw
        // with the page's live objects again, and what came with a screen is leaving.
        for (const vylOpenScreen& open : closed)
            ForEachSharedObject(open.screen->GetScene(), [&](vylObject& object) {
                const auto found = seats_.find(&object);
                if (found == seats_.end() || found->second.object.Get() != &object) return;
                Seat seat = std::move(found->second);
                seats_.erase(found);
                std::erase_if(seat.drawings,
                              [](const Drawing& drawing) { return drawing.member != nullptr; });
                if (seat.cameWith)
                    leaving.push_back(Leaving{&open.screen->GetScene(), &object});
                else
                    Reseat(seat, object);
            });
        seats_.clear();
        for (const vylOpenScreen& open : closed)
            CollectOwnActors(*open.screen, leaving);
    }
    if (screenContainer_) {
        qrObject::DeleteHeld(screenContainer_);
        screenContainer_ = nullptr;
    }
    fading_.clear();
    ForgetWhatCameWith(leaving);
}

void vylOnStage::LetGoOf(const vylObject& object) {
    const auto found = seats_.find(&object);
    if (found == seats_.end()) return;
    const Seat seat = std::move(found->second);
    seats_.erase(found);
    if (seat.object.Get() != &object) return;
    // The one it draws with is the caller's: destroyed, or fading out as an actor leaves.
    const Drawing* top = Top(seat);
    for (const Drawing& drawing : seat.drawings)
        if (&drawing != top) qrObject::DeleteHeld(drawing.live.Get());
}

const vylOpenScreen* vylOnStage::GetTopScreen() const {
    return openScreens_.empty() ? nullptr : &openScreens_.front();
}

vylScreenPage* vylOnStage::GetCurrentScreen() const {
    return openScreens_.empty() ? nullptr : openScreens_.front().screen;
}

bool vylOnStage::IsOpen(const vylPage& page) const {
    return std::any_of(openScreens_.begin(), openScreens_.end(),
                       [&page](const vylOpenScreen& open) { return open.screen == &page; });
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
    // A screen that shows a shared layer draws its objects as the story wrote them; the page's
    // pictures of them, with where the page moved them, are kept in the seats.
    return [this](const vylObject& object, qrObject*& live) {
        live = nullptr;
        if (const Seat* seat = FindSeat(object)) {
            if (seat->cameWith) return false;
            if (const Drawing* own = seat->Of(nullptr)) live = own->live.Get();
            return true;
        }
        // Brought in since the last screen opened or closed: it stands where it came.
        if (HolderOf(object.GetInstance())) return false;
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
    for (const Fading& closed : fading_)
        if (closed.root) count += closed.objects;
    return count;
}

std::size_t vylOnStage::EndFading(const std::string& why) {
    return End([](const Fading&) { return true; }, why);
}

std::size_t vylOnStage::End(const std::function<bool(const Fading&)>& ends, const std::string& why) {
    std::erase_if(fading_, [](const Fading& closed) { return !closed.root; });
    // Taken first: deleting a screen's objects must not find the list half walked.
    std::vector<Fading> ended;
    std::erase_if(fading_, [&](const Fading& closed) {
        if (!ends(closed)) return false;
        ended.push_back(closed);
        return true;
    });
    std::size_t freed = 0;
    for (const Fading& closed : ended) {
        qrObject* root = closed.root.Get();
        if (!root) continue;
        freed += closed.objects;
        qrDebug::Instance()->Warning("Scene: the screen \"%s\" stops fading out at once: %s beside it",
                                     closed.screen.c_str(), why.c_str());
        // Gone at once, so that what it held is free when the bound counts it so. What asks
        // for the room may run inside it (an update of its own, a handler of its objects): then
        // it only leaves the stage, and is deleted once the frame is out of it.
        if (!root->IsRunning()) {
            qrObject::DeleteHeld(root);
            continue;
        }
        if (qrObject* parent = root->GetParent()) parent->RemoveChild(root, false);
        vylGraveyard::Bury(std::unique_ptr<qrObject>(root));
    }
    return freed;
}

std::size_t vylOnStage::EndFadingFor(const vylScene& scene, const std::string& what, std::size_t needed) {
    if (!IsOnStage(scene)) return 0;
    std::size_t held = 0;
    for (const Fading& closed : fading_)
        if (closed.root) held += closed.objects;
    if (held < needed) return 0;
    return EndFading(PastTheObjects(what));
}

bool vylOnStage::EndFadingForText(const std::string& text, std::size_t needed) {
    // Only what can go at once frees its layouts now: a copy the asking text stands in (or any
    // code on the stack) would stay counted until the frame is out of it.
    const auto freesNow = [](const Fading& closed) { return closed.root && !closed.root->IsRunning(); };
    std::size_t laidOut = 0;
    for (const Fading& closed : fading_)
        if (freesNow(closed)) laidOut += LaidOutUnder(*closed.root.Get());
    if (laidOut < needed) return false;
    End(freesNow, "the text \"" + text + "\" would take what the texts lay out together past " +
                      std::to_string(qrLaidOutText::Limit() >> 20) + " MB");
    return true;
}

std::string vylOnStage::StandingWith(const vylScene& scene) const {
    if (openScreens_.empty() || !IsOnStage(scene)) return {};
    std::string names;
    for (auto open = openScreens_.rbegin(); open != openScreens_.rend(); ++open)
        names += (names.empty() ? "\"" : ", \"") + open->screen->GetName() + "\"";
    return std::string(openScreens_.size() > 1 ? "the page and the screens " : "the page and the screen ") +
           names + " open over it";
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

const vylOnStage::Drawing* vylOnStage::Seat::Of(Member member) const {
    const auto found = std::find_if(drawings.begin(), drawings.end(),
                                    [member](const Drawing& drawing) { return drawing.member == member; });
    return found == drawings.end() ? nullptr : &*found;
}

vylOnStage::Member vylOnStage::HolderOf(const qrObject* live) const {
    for (const qrObject* at = live ? live->GetParent() : nullptr; at; at = at->GetParent())
        for (const vylOpenScreen& open : openScreens_)
            if (open.root == at) return open.screen;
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

// An object seated for the first time came with the member that draws it; one that has no live
// object is the page's. A live object it took since (a script replaced it) is its holder's.
vylOnStage::Seat& vylOnStage::TakeSeat(vylObject& object) {
    qrObject* live = object.GetInstance();
    Seat* seat = FindSeat(object);
    if (!seat) {
        seat = &seats_.insert_or_assign(&object, Seat{&object, HolderOf(live), {}}).first->second;
    } else if (!live || std::any_of(seat->drawings.begin(), seat->drawings.end(),
                                    [live](const Drawing& drawing) { return drawing.live.Get() == live; })) {
        return *seat;
    }
    if (!live) return *seat;
    const Member holder = HolderOf(live);
    std::erase_if(seat->drawings, [holder](const Drawing& drawing) { return drawing.member == holder; });
    seat->drawings.push_back(Drawing{holder, live});
    return *seat;
}

void vylOnStage::SeatAll(const vylScene* opening) {
    std::vector<const vylSceneLayer*> layers;
    const auto collect = [&layers](const vylScene& scene) {
        for (unsigned l = 0; l < scene.GetLayerCount(); ++l) {
            const vylSceneLayer* layer = scene.GetLayerByIndex(l);
            if (layer && layer->IsShared() && std::find(layers.begin(), layers.end(), layer) == layers.end())
                layers.push_back(layer);
        }
    };
    if (page_) collect(page_->GetScene());
    for (const vylOpenScreen& open : openScreens_)
        collect(open.screen->GetScene());
    if (opening) collect(*opening);
    if (openScreens_.empty() && !opening) return;
    for (const vylSceneLayer* layer : layers)
        for (const auto& object : layer->GetObjects())
            TakeSeat(*object);
}

const vylOnStage::Drawing* vylOnStage::Top(const Seat& seat) const {
    for (const vylOpenScreen& open : openScreens_)
        if (const Drawing* drawing = seat.Of(open.screen)) return drawing;
    return seat.Of(nullptr);
}

void vylOnStage::Reseat(Seat& seat, vylObject& object) {
    std::erase_if(seat.drawings, [](const Drawing& drawing) { return !drawing.live; });
    const Drawing* top = Top(seat);
    qrObject* live = top ? top->live.Get() : nullptr;
    if (live == object.GetInstance()) return;
    object.AttachInstance(live, false);
    if (live)
        object.BindScripts();
    else
        object.ReleaseScripts();
}

void vylOnStage::TakeDrawingsOf(const vylScreenPage& screen) {
    // Seated before it was built: what it built is its drawing now.
    ForEachSharedObject(screen.GetScene(), [this](vylObject& object) {
        Seat& seat = TakeSeat(object);
        if (!object.GetInstance()) Reseat(seat, object); // not built: the drawing below stays
    });
}

void vylOnStage::RaiseDrawingsOf(const vylScreenPage& screen) {
    ForEachSharedObject(screen.GetScene(), [this](vylObject& object) {
        if (Seat* seat = FindSeat(object)) Reseat(*seat, object);
    });
}

void vylOnStage::LowerDrawingsOf(vylScreenPage& screen, std::vector<Leaving>& leaving) {
    vylScene& scene = screen.GetScene();
    ForEachSharedObject(scene, [&](vylObject& object) {
        Seat* seat = FindSeat(object);
        if (!seat) return;
        std::erase_if(seat->drawings,
                      [&screen](const Drawing& drawing) { return drawing.member == &screen; });
        if (seat->cameWith == &screen)
            leaving.push_back(Leaving{&scene, &object});
        else
            Reseat(*seat, object);
    });
}

void vylOnStage::CollectOwnActors(vylScreenPage& screen, std::vector<Leaving>& leaving) {
    vylScene& scene = screen.GetScene();
    for (unsigned l = 0; l < scene.GetLayerCount(); ++l) {
        const vylSceneLayer* layer = scene.GetLayerByIndex(l);
        if (layer->IsShared()) continue;
        for (const auto& object : layer->GetObjects())
            if (object->IsActor()) leaving.push_back(Leaving{&scene, object.get()});
    }
}

// What came with a closed screen leaves as it closes, in whatever order the screens close: the
// actors of its own layers, and whatever came into its shared layers with it (the actors it
// brought there, what its scripts and handlers made there), though the page's scene lists those
// layers too; what the page put there is the page's. Actors are told by their objects, not by
// the cast's entries: a page left from a screen (by a jump or a loaded game) has the cast let go
// of every actor before the screens close. An entry kept for them would have the actor count as
// on stage, and a save list it though the page never showed it. The screen opened again starts
// as written, its entrances bring its actors on anew instead of it showing them once more beside
// the new ones, and the next page showing a shared layer shows no stray of what stood on the
// screen. What its scripts made in its own layers stays with it, as the rest of its own layers
// does.
void vylOnStage::ForgetWhatCameWith(std::vector<Leaving>& leaving) {
    for (const Leaving& gone : leaving) {
        vylObject* object = gone.object.Get();
        if (!object) continue;
        // Screens still open may draw it; the closed one's picture goes with its container.
        if (Seat* seat = FindSeat(*object)) {
            const std::vector<Drawing> drawings = std::move(seat->drawings);
            seats_.erase(object);
            for (const Drawing& drawing : drawings)
                qrObject::DeleteHeld(drawing.live.Get());
        }
        cast_.ForgetActorObject(object);
        if (!gone.scene->RemoveObject(object, false)) continue;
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
