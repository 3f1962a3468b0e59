// Screens: their attributes, opening and closing.
#include "story/vylScreenPage.h"

#include <memory>

#include "assets/qrPicturePrefetch.h"
#include "core/qrDebug.h"
#include "core/qrXML.h"
#include "scene/modifiers/qrObjectModAlpha.h"
#include "scene/modifiers/qrObjectModPointToPoint.h"
#include "scene/modifiers/qrObjectModScale.h"
#include "scene/properties/qrPropEnum.h"
#include "scene/properties/qrPropertySheet.h"
#include "scene/qrObject.h"
#include "script/vylScriptEventId.h"
#include "story/vylProjectManager.h"
#include "story/vylScreenFadeEnd.h"

namespace {

// In value order: the choice texts of vylScreenTransitionType.
constexpr const char* kTransitionNames[kScreenTransitionCount] = {"(None)",
                                                                  "Simple slide up",
                                                                  "Simple slide down",
                                                                  "Simple slide left",
                                                                  "Simple slide right",
                                                                  "Fade",
                                                                  "Fade and zoom in",
                                                                  "Fade and zoom out",
                                                                  "Fade and slide up",
                                                                  "Fade and slide down",
                                                                  "Fade and slide left",
                                                                  "Fade and slide right"};
// The longest transition in seconds, shared by Load and the property sheet so that a file can't
// bring in more than the sheet allows.
constexpr float kMaxEditedTime = 60.0f;

qrVector2 CanvasSize() {
    // Without a project the canvas is 0 by 0, so the centre and every offstage position fall on
    // the same point and a slide covers no distance.
    if (!vylProjectManager::Exists()) return {};
    const vylProjectManager* project = vylProjectManager::Instance();
    return {static_cast<float>(project->GetCanvasWidth()), static_cast<float>(project->GetCanvasHeight())};
}

bool Fades(std::int32_t type) {
    // Relies on the fading types standing together in the enum, from 5 to 11. A new type that
    // fades has to lie within this range, and one that doesn't has to stay out of it.
    return type >= kScreenFade && type <= kScreenFadeSlideRight;
}

// Where a sliding screen's root stands while off stage, one canvas away from the centre: it
// comes in from there and goes back the same way.
bool Offstage(std::int32_t type, const qrVector2& canvas, qrVector2& position) {
    qrVector2 offset;
    switch (type) {
    case kScreenSlideUp:
    case kScreenFadeSlideUp:
        offset = {0.0f, canvas.y};
        break;
    case kScreenSlideDown:
    case kScreenFadeSlideDown:
        offset = {0.0f, -canvas.y};
        break;
    case kScreenSlideLeft:
    case kScreenFadeSlideLeft:
        offset = {canvas.x, 0.0f};
        break;
    case kScreenSlideRight:
    case kScreenFadeSlideRight:
        offset = {-canvas.x, 0.0f};
        break;
    default:
        return false;
    }
    // The offset is added to the centre, as the root is placed by the middle of the canvas. On a
    // canvas of 1280 by 720 a slide up starts at (640, 1080) and a slide right at (-640, 360). For
    // types that don't slide, the position is left untouched.
    position = {canvas.x / 2.0f + offset.x, canvas.y / 2.0f + offset.y};
    return true;
}

// The scale a zooming screen has while off stage.
bool ZoomScale(std::int32_t type, float& scale) {
    // The scale is written only when the type zooms; the result tells the caller whether to use
    // it.
    if (type == kScreenFadeZoomIn)
        scale = 0.8f;
    else if (type == kScreenFadeZoomOut)
        scale = 1.2f;
    else
        return false;
    return true;
}

} // namespace

bool vylScreenPage::Load(qrXML* cursor) {
    if (!vylPage::Load(cursor)) return false;
    transition_ = cursor->ReadInt("transition", 0);
    // A missing time reads as 0 and not as the member's initial 0.5, so HasAnimation is then false
    // and Open plays nothing.
    transitionTime_ = cursor->ReadFloat("transition-time", 0.0f);
    // What the editor offers: a longer fade would keep a closed screen's objects on stage for as
    // long as the story says.
    if (transitionTime_ > kMaxEditedTime) {
        qrDebug::Instance()->Warning("Scene: the screen \"%s\" comes in and goes out over more than %d "
                                     "seconds: it takes %d",
                                     GetName().c_str(), static_cast<int>(kMaxEditedTime),
                                     static_cast<int>(kMaxEditedTime));
        transitionTime_ = kMaxEditedTime;
    }
    exclusive_ = cursor->ReadBool("exclusive", false);
    return true;
}

bool vylScreenPage::Save(qrXML* cursor) const {
    if (!vylPage::Save(cursor)) return false;
    // All three values are written even when they equal their defaults, so a time of 0.5 is read
    // back as 0.5 and not as the 0 of a missing attribute.
    cursor->WriteInt("transition", transition_);
    cursor->WriteFloat("transition-time", transitionTime_);
    cursor->WriteBool("exclusive", exclusive_);
    return true;
}

void vylScreenPage::Open(qrObject* root, std::size_t room) {
    // Held in a local until the function returns, so it spans both the building of the objects and
    // the background's texture.
    const std::unique_ptr<qrPicturePrefetch> pictures = PrefetchPictures(true);
    GetScene().Instantiate(root, true, room);
    // Comes after Instantiate, so the objects already stand under the root when its modifiers are
    // added and first updated.
    if (HasAnimation()) PlayEnterTransition(root);
    GetBackground().ResolveTexture();
}

void vylScreenPage::Enter() {
    // The scripts have to be prepared before the first event is fired at them.
    PrepareScripts();
    FireEvent(kScriptOnEnter);
    GetScene().BroadcastObjectEvent(vylScene::kFireCreate, 0.0f);
}

void vylScreenPage::Close() {
    // The reverse of Enter: the objects hear of the end before the page does. Detaching comes
    // last, so handlers of both events still find the objects with their live instances.
    GetScene().BroadcastObjectEvent(vylScene::kFireDestroy, 0.0f);
    FireEvent(kScriptOnExit);
    GetScene().DetachOwnInstances();
}

void vylScreenPage::PlayEnterTransition(qrObject* root) {
    if (!root) return;
    const qrVector2 canvas = CanvasSize();
    const qrVector2 centre{canvas.x / 2.0f, canvas.y / 2.0f};
    const float time = transitionTime_;
    // The three tests are independent, so combined types get several modifiers that run over the
    // same time. Type 8 on a canvas of 1280 by 720 fades from 0 to 1 while the root moves from
    // (640, 1080) to (640, 360).
    if (Fades(transition_)) root->AddModifier(new qrObjectModAlpha(0.0f, 1.0f, time), false, true);
    qrVector2 offstage;
    if (Offstage(transition_, canvas, offstage))
        root->AddModifier(new qrObjectModPointToPoint(offstage, centre, time, false), false, true);
    float scale = 1.0f;
    if (ZoomScale(transition_, scale))
        root->AddModifier(new qrObjectModScale(scale, 1.0f, time, false), false, true);
    // The starting values show in the first frame drawn.
    root->Update(0.0f);
}

void vylScreenPage::PlayLeaveTransition(qrObject* root) {
    if (!root) return;
    const qrVector2 canvas = CanvasSize();
    const qrVector2 centre{canvas.x / 2.0f, canvas.y / 2.0f};
    const float time = transitionTime_;
    // The same steps as on entering with start and end swapped, so the screen goes out the way it
    // came in: a screen that zoomed in from 0.8 shrinks back to 0.8.
    if (Fades(transition_)) root->AddModifier(new qrObjectModAlpha(1.0f, 0.0f, time), false, true);
    qrVector2 offstage;
    if (Offstage(transition_, canvas, offstage))
        root->AddModifier(new qrObjectModPointToPoint(centre, offstage, time, false), false, true);
    float scale = 1.0f;
    if (ZoomScale(transition_, scale))
        root->AddModifier(new qrObjectModScale(1.0f, scale, time, false), false, true);
    // Added for every type, also one without fade, slide or zoom, because this modifier is what
    // takes the root off the stage. It gets the same time as the animations, so the root stays
    // until they have run.
    root->AddModifier(new vylScreenFadeEnd(time), false, true);
}

void vylScreenPage::BuildPropertySheet(qrPropertySheet* sheet) {
    if (!sheet) return;
    sheet->AddTitle("Screen");
    BuildNameProperties(sheet);
    sheet->AddBool("Exclusive", &exclusive_);
    sheet->AddTitle("Transition");
    qrPropEnum* type = sheet->AddEnum("Transition", &transition_);
    // The choices are added in value order, so the position of a text is the transition's number.
    // The array is sized by kScreenTransitionCount: a new type without a text would leave a null
    // pointer at its end, which would be passed on here.
    for (const char* name : kTransitionNames)
        type->AddChoice(name);
    sheet->AddFloat("Time (sec)", &transitionTime_, 0.0f, kMaxEditedTime);
    BuildEventProperties(sheet);
}
