// Actors walking on.
#include "actions/vylActActorEnter.h"

#include <limits>
#include <memory>
#include <set>

#include "assets/qrAssetDependencies.h"
#include "core/qrXML.h"
#include "platform/win32/CRuntime.h"
#include "scene/modifiers/qrObjectModAlpha.h"
#include "scene/modifiers/qrObjectModPointToPoint.h"
#include "scene/objects/qrFlipable.h"
#include "scene/objects/qrStateObject.h"
#include "scene/properties/qrPropEnum.h"
#include "scene/properties/qrPropFloat.h"
#include "scene/properties/qrPropStringEnum.h"
#include "scene/properties/qrPropertySheet.h"
#include "story/vylActionSerializer.h"
#include "story/vylActor.h"
#include "story/vylCastManager.h"
#include "story/vylObject.h"
#include "story/vylPage.h"
#include "story/vylProjectManager.h"
#include "story/vylScene.h"
#include "story/vylSceneLayer.h"
#include "story/vylStoryManager.h"

namespace {

// Brings a cast member on stage, both when the story plays and when the editor previews the
// action. Place does the shared work: it refuses an actor already on stage, gets the object from
// the cast, joins it to the scene and sets position, mirror and state. Execute adds fade and slide
// to that final pose, starts the timer and fires the create event if the page allows scripts.
// ApplyPreview relies on Place alone, and RevertPreview undoes it by the name in actor_. The
// property callbacks write choices back into the fields and refresh the preview.
bool ScriptsEnabled(const vylStoryManager& story) {
    const vylPage* page = story.GetCurrentPage();
    return !page || !page->ScriptsDisabled();
}

// The "position" of the member's template; 0,0 without member or template.
qrVector2 TemplatePosition(const std::string& actor) {
    vylStoryManager* story = vylStoryManager::Current();
    const vylActor* member = story ? story->GetCast().GetMember(actor) : nullptr;
    if (!member || !member->HasTemplate()) return qrVector2{0.0f, 0.0f};
    return member->GetTemplate().ReadVector2("position", qrVector2{0.0f, 0.0f});
}

} // namespace

vylActActorEnter::vylActActorEnter() : vylActionTexts(kPosition) {
    time_ = 0.5f;
    SetWait(true, false);
}

// Here, not in the base's destructor, which no longer finds the actor.
vylActActorEnter::~vylActActorEnter() {
    SetEditing(false);
}

void vylActActorEnter::Sync(vylActionSerializer& s) {
    SyncActor(s);
    // The defaults passed here are the element's, not those of a new action: an element without a
    // location loads as kDefault, while a new action starts at kCenter, and top is false here but
    // starts as true.
    s.Sync("layer", layer_, "", !noLayer_);
    s.Sync("top", top_, false, !noLayer_);
    s.Sync("location", location_, kDefault);
    s.Sync("custom", custom_, qrVector2{0.0f, 0.0f}, location_ == kCustom);
    s.Sync("fade", fade_, false, fade_);
    s.Sync("slide", slide_, false, slide_);
    s.Sync("distance", distance_, 0.0f, slide_);
    s.Sync("dir", direction_, kFromLeft, slide_);
    SyncTiming(s);
    s.Sync("mirror", mirror_, false, mirror_);
    s.Sync("state", state_, "");
    if (!s.IsLoading()) return;
    // noLayer_ is not stored: an empty layer name stands for the scene's default, so the flag is
    // derived again after a load. layerChoice_ goes back to -1 because a list index means
    // something only for the scene it was computed from.
    noLayer_ = layer_.empty();
    layerChoice_ = -1;
}

// Needs the live object, because size, pivot and scale decide where its position point falls.
// kDefault, like any unknown value, keeps the position the object already has; kCustom ignores
// size and pivot.
qrVector2 vylActActorEnter::Target(const qrObject& live) const {
    const vylProjectManager* project = vylProjectManager::Instance();
    const float width = static_cast<float>(project->GetCanvasWidth());
    const float height = static_cast<float>(project->GetCanvasHeight());
    const qrVector2& size = live.GetSize();
    const qrVector2& pivot = live.GetPivot();
    const float scale = live.GetScale();
    // On a 1280 by 720 canvas, a 200 by 400 object with pivot (0, 0) and scale 0.5 at kLeft gets x
    // = 320 - 100 * 0.5 = 270 and y = 720 - 400 * 0.5 = 520. It then covers x 270 to 370, its
    // middle at 320, and ends at the canvas bottom.
    float across = 0.0f;
    switch (location_) {
    case kLeft:
        across = 0.25f;
        break;
    case kCenter:
        across = 0.5f;
        break;
    case kRight:
        across = 0.25f * 3.0f;
        break;
    case kCustom:
        return custom_;
    default:
        return live.GetPosition();
    }
    // The actor's middle on that fraction of the width, its bottom edge on the canvas bottom.
    return qrVector2{width * across - (size.x * 0.5f - pivot.x) * scale, height - (size.y - pivot.y) * scale};
}

vylObject* vylActActorEnter::Place() {
    vylStoryManager* story = vylStoryManager::Current();
    vylScene* scene = story ? story->GetCurrentScene() : nullptr;
    if (!scene) return nullptr;
    vylCastManager& cast = story->GetCast();
    // An actor of the page is on stage under an open screen too: one object an actor.
    if (story->GetActorScene(actor_)) return nullptr;
    // An entry whose object no scene on stage holds is stale: a fresh object replaces it.
    cast.RemoveActorObject(actor_, false);

    vylObject* object = cast.GetOrCreateActorObject(actor_);
    if (!object) return nullptr;
    qrObject* live = object->GetInstance();
    // When no layer of that name is found, join falls back to AddObject, the same route as
    // noLayer_; top_ counts only with a layer.
    vylSceneLayer* layer = noLayer_ ? nullptr : scene->GetLayer(layer_);
    const auto join = [&] {
        return layer ? scene->AddObjectToLayer(object, *layer, top_) : scene->AddObject(object, true);
    };
    // The cast already knows the object before it joins the scene, so a failed join has to take
    // the entry out again, or the cast would keep an actor that stands nowhere.
    if (!live || !join()) {
        cast.RemoveActorObject(actor_, true);
        return nullptr;
    }

    live->SetPosition(Target(*live));
    // A template may build an object that cannot flip or has no states; mirror_ or state_ is then
    // skipped without failing the entrance.
    if (mirror_)
        if (auto* flipable = dynamic_cast<qrFlipable*>(live)) flipable->SetMirror(true);
    if (!state_.empty())
        if (qrStateObject* states = qrStateObject::FromObject(live)) states->SetState(state_, false);
    return object;
}

void vylActActorEnter::Execute() {
    vylObject* object = Place();
    qrObject* live = object ? object->GetInstance() : nullptr;
    if (live && time_ > 0.0f) {
        if (fade_) {
            // Opacity drops to 0 at once, so the actor is not seen at full strength before the
            // modifier first runs. The fade ends at 1 whatever the opacity was before.
            live->SetOpacity(0.0f);
            live->AddModifier(new qrObjectModAlpha(0.0f, 1.0f, time_), false, true);
        }
        if (slide_) {
            // Place left the object on its target, so the start is derived from there: target x
            // 640 with kFromLeft and distance 100 starts the slide at 540.
            const qrVector2 target = live->GetPosition();
            const qrVector2 start = Moved(target, direction_, distance_);
            live->SetPosition(start);
            live->AddModifier(new qrObjectModPointToPoint(start, target, time_, true), false, true);
        }
    }
    // Only an entrance that happened waits; an actor already on stage or one that cannot come
    // must not hold the story for ever.
    if (object)
        StartTimer();
    else
        SetDone(true);
    // The create event comes last, so its handler meets an actor already placed and a timer
    // already started.
    vylStoryManager* story = vylStoryManager::Current();
    if (object && story && ScriptsEnabled(*story)) object->FireCreate();
}

bool vylActActorEnter::ApplyPreview(bool editing) {
    if (!Place()) return false;
    // Editing is turned on just for kCustom, the one location that reads custom_.
    if (editing && location_ == kCustom) SetEditing(true);
    return true;
}

void vylActActorEnter::RevertPreview() {
    SetEditing(false);
    vylStoryManager* story = vylStoryManager::Current();
    if (!story) return;
    vylScene* scene = story->GetCurrentScene();
    vylCastManager& cast = story->GetCast();
    if (vylObject* object = cast.GetActorOnStage(actor_, scene)) scene->RemoveObject(object, true);
    cast.RemoveActorObject(actor_, false);
}

// The cast may still hold an entry for an actor that no scene on stage holds, so the scene is
// asked first and a stale object is not returned.
vylObject* vylActActorEnter::FindTarget() const {
    vylStoryManager* story = vylStoryManager::Current();
    return story && story->GetActorScene(actor_) ? story->GetCast().GetActorObject(actor_) : nullptr;
}

void vylActActorEnter::SetPosition(qrVector2 position) {
    custom_ = position;
}

void vylActActorEnter::SetActor(const std::string& name) {
    // The preview is found by actor_, so it has to be reverted before the name changes, or the old
    // actor would stay on stage. state_ is cleared below because state names belong to the old
    // member's template.
    RevertPreview();
    actor_ = name;
    state_.clear();
    custom_ = TemplatePosition(name);
}

void vylActActorEnter::OnActorPropertyChanged() {
    ApplyPreview(true);
    NotifyPropertyChanged();
}

std::string vylActActorEnter::GetCaption() const {
    if (actor_.empty()) return "Enter actor ...";
    std::string caption = "Enter #ICON:Actor##LINE[" + actor_ + "]#END";
    switch (location_) {
    case kLeft:
        return caption + " on the left";
    case kCenter:
        return caption + " in the center";
    case kRight:
        return caption + " on the right";
    case kCustom:
        return caption +
               win32::Format(" at (%d, %d)", static_cast<int>(custom_.x), static_cast<int>(custom_.y));
    default:
        return caption;
    }
}

void vylActActorEnter::CollectAssets(qrAssetDependencies& dependencies) {
    vylStoryManager* story = vylStoryManager::Current();
    const vylActor* member = story ? story->GetCast().GetMember(actor_) : nullptr;
    if (!member || !member->HasTemplate()) return;
    qrXML definition(member->GetTemplate());
    dependencies.CollectFromXml(&definition);
}

void vylActActorEnter::BuildPropertySheet(qrPropertySheet* sheet) {
    vylAction::BuildPropertySheet(sheet);
    if (!sheet) return;
    AddActorProperty(sheet, true);
    vylActTransform::BuildPropertySheet(sheet);
    if (actor_.empty()) return;

    // The choices must keep the order of the Location enum, because the property stores the chosen
    // index in location_. The same holds for Direction further down.
    qrPropEnum* location = sheet->AddEnum("Location", &location_, &vylActActorEnter::OnLayoutChanged, this);
    for (const char* choice : {"Default", "Left", "Center", "Right", "Custom position"})
        location->AddChoice(choice);

    vylStoryManager* story = vylStoryManager::Current();
    const vylScene* scene = story ? story->GetCurrentScene() : nullptr;
    layerChoice_ = 0;
    qrPropEnum* layers =
        sheet->AddEnum("Target layer", &layerChoice_, &vylActActorEnter::OnLayoutChanged, this);
    layers->AddChoice("(Default)");
    for (unsigned i = 0; scene && i < scene->GetLayerCount(); ++i) {
        const std::string& name = scene->GetLayerByIndex(i)->GetName();
        layers->AddChoice(name + " (Top)");
        layers->AddChoice(name + " (Bottom)");
        // The reverse of the sum in OnLayoutChanged: after "(Default)" at 0, layer 1 at the bottom
        // is 2 * 1 + 2 = 4.
        if (!noLayer_ && name == layer_) layerChoice_ = static_cast<std::int32_t>(2 * i + (top_ ? 1 : 2));
    }
    if (location_ == kCustom) {
        qrProperty* x =
            sheet->AddFloat("Position", &custom_.x, -std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::max(), &vylActActorEnter::OnPositionEdited, this);
        x->SetSameRow(1);
        sheet->AddFloat("", &custom_.y, -std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                        &vylActActorEnter::OnPositionEdited, this);
    }

    sheet->AddTitle("Transition");
    sheet->AddBool("Fade in", &fade_, &vylAction::OnPropertyChangedRefresh, this);
    sheet->AddBool("Slide", &slide_, &vylAction::OnPropertyChangedRefresh, this);
    if (slide_) {
        sheet->AddFloat("Distance", &distance_, 0.0f, std::numeric_limits<float>::max());
        qrPropEnum* direction = sheet->AddEnum("Direction", &direction_);
        for (const char* choice : {"From left", "From right", "From top", "From bottom"})
            direction->AddChoice(choice);
    }
    if (fade_ || slide_) AddTimingProperties(sheet);

    sheet->AddTitle("Appearance");
    const vylActor* member = story ? story->GetCast().GetMember(actor_) : nullptr;
    // The set drops repeated names and sorts the rest for the list.
    std::set<std::string> states;
    if (member && member->HasTemplate()) {
        qrXML definition(member->GetTemplate());
        if (definition.EnterChild("State")) {
            do {
                const std::string name = definition.ReadString("name", "");
                if (!name.empty()) states.insert(name);
            } while (definition.NextSibling("State"));
            definition.LeaveChild();
        }
    }
    // With fewer than two distinct names there is nothing to choose between, so the property is
    // left out.
    if (states.size() >= 2) {
        stateChoice_ = state_.empty() ? "(Default)" : state_;
        qrPropStringEnum* choice =
            sheet->AddStringEnum("Initial state", &stateChoice_, &vylActActorEnter::OnStateChanged, this);
        choice->AddChoice("(Default)");
        for (const std::string& name : states)
            choice->AddChoice(name);
    }
    sheet->AddBool("Mirror", &mirror_, &vylActActorEnter::OnLayoutChanged, this);
}

// Location, layer and mirror share this callback, so the layer fields are worked out again from
// layerChoice_ even when only the mirror changed.
void vylActActorEnter::OnLayoutChanged(qrProperty* property, void* user) {
    auto* action = static_cast<vylActActorEnter*>(user);
    if (!action) return;
    // Choice 2k+1 is layer k on top, 2k+2 layer k at the bottom, 0 no layer.
    vylStoryManager* story = vylStoryManager::Current();
    const vylScene* scene = story ? story->GetCurrentScene() : nullptr;
    const int choice = action->layerChoice_;
    if (choice <= 0 || !scene || static_cast<unsigned>((choice - 1) / 2) >= scene->GetLayerCount()) {
        action->layer_.clear();
        action->noLayer_ = true;
        action->top_ = true;
    } else {
        // Choice 4 gives layer index (4 - 1) / 2 = 1 and, since 3 % 2 is 1, top_ false: the second
        // layer, at the bottom.
        action->layer_ = scene->GetLayerByIndex(static_cast<unsigned>((choice - 1) / 2))->GetName();
        action->noLayer_ = action->layer_.empty();
        action->top_ = (choice - 1) % 2 == 0;
    }
    vylAction::OnPropertyChangedPreview(property, user);
    // The sheet is told too, because its Position fields exist only for kCustom.
    if (property && property->GetSheet()) property->GetSheet()->NotifyChanged();
}

void vylActActorEnter::OnStateChanged(qrProperty* property, void* user) {
    auto* action = static_cast<vylActActorEnter*>(user);
    if (!action) return;
    // The "(Default)" text is only for display; an empty state_ makes Place leave the object's
    // state alone.
    action->state_ = action->stateChoice_ == "(Default)" ? std::string() : action->stateChoice_;
    vylAction::OnPropertyChangedPreview(property, user);
}

void vylActActorEnter::OnPositionEdited(qrProperty*, void* user) {
    auto* action = static_cast<vylActActorEnter*>(user);
    if (!action) return;
    // Moves the actor already on stage instead of placing it anew.
    if (qrObject* live = action->FindLiveTarget()) live->SetPosition(action->custom_);
    action->NotifyPropertyChanged();
}
