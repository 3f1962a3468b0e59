// "__Camera": pans, turns and zooms the stage through the story application's camera
// container, at once or with tweens that replace a running tween of the same kind.
#include <angelscript.h>

#include <algorithm>

#include "bindings/ASStoryTypes.h"
#include "core/qrDebug.h"
#include "scene/modifiers/qrObjectModPointToPoint.h"
#include "scene/modifiers/qrObjectModRotate.h"
#include "scene/modifiers/qrObjectModScale.h"
#include "scene/qrObject.h"
#include "script/ASSetup.h"
#include "story/vylProjectManager.h"
#include "story/vylStoryHost.h"
#include "story/vylStoryPlayerLink.h"

using namespace AngelScript;

namespace {

// The smallest scale a zoom request can give the container. A request of 0 or -2 becomes 0.001, so
// the stage neither collapses to nothing nor flips over.
constexpr float kMinimumZoom = 0.001f;

// Null without a story application, and also before its OnInit has made the camera. The getters
// and the immediate Reset use this directly, so they work whether or not a story is playing.
qrObject* Container() {
    const vylStoryHost* application = vylStoryHost::GetCurrent();
    return application ? application->GetCamera() : nullptr;
}

// The container position that stands for a pan of (0, 0). A 1281 by 720 canvas gives (640.5, 360),
// as the halving is done in float. Exists is asked first, so without a project the answer is (0,
// 0) and Instance is not reached.
qrVector2 Centre() {
    if (!vylProjectManager::Exists()) return {0, 0};
    const vylProjectManager* project = vylProjectManager::Instance();
    return {static_cast<float>(project->GetCanvasWidth()) / 2.0f,
            static_cast<float>(project->GetCanvasHeight()) / 2.0f};
}

// The container while a story plays; else the warning (once per call) and null.
qrObject* Playing() {
    qrObject* camera = Container();
    if (!camera) return nullptr;
    // Tested after the container, so a call without any camera is dropped silently and the warning
    // appears only when there is a camera but no running story.
    if (!vylStoryPlayerLink::IsStoryRunning()) {
        qrDebug::Instance()->Warning("Camera can only be transformed during play");
        return nullptr;
    }
    return camera;
}

// The container holds the scene, so it has to move against the pan to make the view travel with
// it. On an 800 by 600 canvas a pan of (100, 50) puts the container at (300, 250).
qrVector2 PositionOfPan(const qrVector2& pan) {
    const qrVector2 centre = Centre();
    return {centre.x - pan.x, centre.y - pan.y};
}

// The inverse of PositionOfPan: a container at (300, 250) on an 800 by 600 canvas reads back as
// (100, 50). No pan is stored anywhere, so the two formulas must stay in step.
qrVector2 GetPan(const void*) {
    const qrObject* camera = Container();
    if (!camera) return {0, 0};
    const qrVector2 centre = Centre();
    return {centre.x - camera->GetPosition().x, centre.y - camera->GetPosition().y};
}

void PanTo(qrObject& camera, const qrVector2& pan) {
    camera.SetPosition(PositionOfPan(pan));
}

void ZoomTo(qrObject& camera, float zoom) {
    camera.SetScale(std::max(zoom, kMinimumZoom));
}

void SetPan(const qrVector2& pan, void*) {
    if (qrObject* camera = Playing()) PanTo(*camera, pan);
}

// The container turns opposite to the camera, so the sign is flipped here and again in each setter
// and tween. Changing one without the others would make a script read back a different angle than
// it set.
float GetRotation(const void*) {
    const qrObject* camera = Container();
    return camera ? -camera->GetRotation() : 0.0f;
}

void SetRotation(float angle, void*) {
    if (qrObject* camera = Playing()) camera->SetRotation(-angle);
}

float GetZoom(const void*) {
    const qrObject* camera = Container();
    return camera ? camera->GetScale() : 0.0f;
}

void SetZoom(float zoom, void*) {
    if (qrObject* camera = Playing()) ZoomTo(*camera, zoom);
}

// Goes through Container, not Playing: unlike the timed forms, it also works while no story runs,
// and it gives no warning.
void ResetNow(void*) {
    qrObject* camera = Container();
    if (!camera) return;
    camera->SetRotation(0.0f);
    camera->SetPosition(Centre());
    camera->SetScale(1.0f);
}

// A negative duration counts as 0.
float TweenTime(float time) {
    return std::max(time, 0.0f);
}

// The tween starts from where the container is now, so a pan that replaces a running one goes on
// from the point reached and does not jump back.
void PanTween(qrObject& camera, const qrVector2& pan, float time, bool sine) {
    camera.AddModifier(
        new qrObjectModPointToPoint(camera.GetPosition(), PositionOfPan(pan), TweenTime(time), sine), false,
        true);
}

// Only the target is negated, since the start is read from the container and already has the
// flipped sign: turning from a script angle of 30 to 90 runs from -30 to -90.
void RotateTween(qrObject& camera, float angle, float time, bool sine) {
    camera.AddModifier(new qrObjectModRotate(camera.GetRotation(), -angle, TweenTime(time), sine), false,
                       true);
}

void ZoomTween(qrObject& camera, float zoom, float time, bool sine) {
    camera.AddModifier(
        new qrObjectModScale(camera.GetScale(), std::max(zoom, kMinimumZoom), TweenTime(time), sine), false,
        true);
}

void PanFull(const qrVector2& pan, float time, bool sine, void*) {
    if (qrObject* camera = Playing()) PanTween(*camera, pan, time, sine);
}

// The timed overloads without the bool use the sine form of the tween.
void PanTimed(const qrVector2& pan, float time, void* self) {
    PanFull(pan, time, true, self);
}

void RotateFull(float angle, float time, bool sine, void*) {
    if (qrObject* camera = Playing()) RotateTween(*camera, angle, time, sine);
}

void RotateTimed(float angle, float time, void* self) {
    RotateFull(angle, time, true, self);
}

void ZoomFull(float zoom, float time, bool sine, void*) {
    if (qrObject* camera = Playing()) ZoomTween(*camera, zoom, time, sine);
}

void ZoomTimed(float zoom, float time, void* self) {
    ZoomFull(zoom, time, true, self);
}

// Asks Playing once and then uses the tween helpers, not the script-facing PanFull, RotateFull and
// ZoomFull, which would each give the warning again. The three tweens get the same duration.
void ResetFull(float time, bool sine, void*) {
    qrObject* camera = Playing();
    if (!camera) return;
    PanTween(*camera, {0, 0}, time, sine);
    RotateTween(*camera, 0.0f, time, sine);
    ZoomTween(*camera, 1.0f, time, sine);
}

void ResetTimed(float time, void* self) {
    ResetFull(time, true, self);
}

void TransformNow(const qrVector2& pan, float zoom, float angle, void*) {
    qrObject* camera = Playing();
    if (!camera) return;
    PanTo(*camera, pan);
    ZoomTo(*camera, zoom);
    camera->SetRotation(-angle);
}

// Follows ResetFull's pattern with the caller's targets. A script that wants to change only one
// part must pass the present values for the others, as all three tweens are started.
void TransformFull(const qrVector2& pan, float zoom, float angle, float time, bool sine, void*) {
    qrObject* camera = Playing();
    if (!camera) return;
    PanTween(*camera, pan, time, sine);
    ZoomTween(*camera, zoom, time, sine);
    RotateTween(*camera, angle, time, sine);
}

void TransformTimed(const qrVector2& pan, float zoom, float angle, float time, void* self) {
    TransformFull(pan, zoom, angle, time, true, self);
}

} // namespace

void RegisterCameraBindings(asIScriptEngine* engine) {
    const char* type = "__Camera";
    // A reference type without handles: scripts can use the camera object but cannot keep a handle
    // to it, so no reference counting has to be registered.
    AS_CHECK(engine->RegisterObjectType(type, 1, asOBJ_REF | asOBJ_NOHANDLE));
    // With asCALL_CDECL_OBJLAST the engine passes the script object as the last argument, which is
    // why each function ends in a void pointer even though none reads it. asFUNCTION drops the C++
    // signature, so the compiler cannot compare it with the declaration; change both together.
    const auto method = [&](const char* declaration, const asSFuncPtr& function) {
        AS_CHECK(engine->RegisterObjectMethod(type, declaration, function, asCALL_CDECL_OBJLAST));
    };
    method("Vector2 get_pan() const", asFUNCTION(GetPan));
    method("void set_pan(const Vector2& in)", asFUNCTION(SetPan));
    method("float get_rotation() const", asFUNCTION(GetRotation));
    method("void set_rotation(float)", asFUNCTION(SetRotation));
    method("float get_zoom() const", asFUNCTION(GetZoom));
    method("void set_zoom(float)", asFUNCTION(SetZoom));
    method("void Reset()", asFUNCTION(ResetNow));
    method("void Reset(float time)", asFUNCTION(ResetTimed));
    method("void Reset(float time, bool)", asFUNCTION(ResetFull));
    // The one-argument Pan, Rotate and Zoom share their functions with the property setters, so
    // both spellings keep the same limits and the same refusal outside play.
    method("void Pan(const Vector2& in)", asFUNCTION(SetPan));
    method("void Pan(const Vector2& in, float)", asFUNCTION(PanTimed));
    method("void Pan(const Vector2& in, float, bool)", asFUNCTION(PanFull));
    method("void Rotate(float)", asFUNCTION(SetRotation));
    method("void Rotate(float, float)", asFUNCTION(RotateTimed));
    method("void Rotate(float, float, bool)", asFUNCTION(RotateFull));
    method("void Zoom(float)", asFUNCTION(SetZoom));
    method("void Zoom(float, float)", asFUNCTION(ZoomTimed));
    method("void Zoom(float, float, bool)", asFUNCTION(ZoomFull));
    method("void Transform(const Vector2& in, float z, float r)", asFUNCTION(TransformNow));
    method("void Transform(const Vector2& in, float z, float r, float t)", asFUNCTION(TransformTimed));
    method("void Transform(const Vector2& in, float z, float r, float t, bool)", asFUNCTION(TransformFull));
}
