// The scene manipulator: selection, the drags and their undo records, keys and the overlay.
#include "story/editing/vylSceneManipulator.h"

#include <algorithm>
#include <cmath>

#include "assets/qrTexture.h"
#include "core/StringUtils.h"
#include "core/qrColor.h"
#include "input/qrInputManager.h"
#include "render/qrDirectXDevice.h"
#include "render/qrPrimitiveBatch.h"
#include "scene/objects/qrImage.h"
#include "story/editing/vylUndoHistory.h"
#include "story/editing/vylUndoMultiMove.h"
#include "story/editing/vylUndoTransform.h"
#include "story/vylCursorNotifier.h"
#include "story/vylObject.h"
#include "story/vylPage.h"
#include "story/vylScene.h"
#include "story/vylStoryHost.h"
#include "story/vylStoryManager.h"
#include "text/qrTextBase.h"

namespace {

// Turns mouse and key events into selection changes and live edits of the selected objects, and
// draws their handles. A press picks dragMode_ and saves the starting state; moves, turns,
// scalings and edge drags then compute each value from that state and the whole pointer distance,
// so rounding does not add up. Releasing the left button finishes the mode, records undo, tells
// observers and returns to kNone, while the right button puts the saved state back. pressPoint_
// and savedPosition_ are shared by several modes, so each mode sets them when it starts.
constexpr float kPi = 3.14159265358979f;
// How far the pointer may wander before a press becomes a drag.
constexpr float kDragThreshold = 5.0f;
// Handles are hit within this many window pixels.
constexpr float kHandleReach = 6.0f;
// The rotation handle stands this far right of the pivot along the object's x axis.
constexpr float kRotationHandleOffset = 32.0f;
// Compared with edges in the parent's units, not window pixels; a distance of exactly 10 still
// snaps.
constexpr float kSnapDistance = 10.0f;
constexpr float kGrid = 32.0f;
// Stops DragScale from reaching zero or a negative scale when a corner is dragged onto or past the
// pivot. A zero scale would leave a world matrix that cannot be inverted.
constexpr float kMinScale = 0.01f;

// Window key codes and DirectInput scan codes alike.
bool IsKey(std::int32_t key, std::initializer_list<std::int32_t> codes) {
    return std::find(codes.begin(), codes.end(), key) != codes.end();
}

// (x, y) turned by a: (x cos a + y sin a, y cos a - x sin a).
qrVector2 Turn(const qrVector2& v, float a) {
    // Turning by -r takes a direction from a rotated object's axes to the axes outside it, and
    // turning by r takes it back. With r = pi/2, {32, 0} turned by -r gives {0, 32}.
    const float c = std::cos(a), s = std::sin(a);
    return {v.x * c + v.y * s, v.y * c - v.x * s};
}

qrVector2 Add(const qrVector2& a, const qrVector2& b) {
    return {a.x + b.x, a.y + b.y};
}

qrVector2 Sub(const qrVector2& a, const qrVector2& b) {
    return {a.x - b.x, a.y - b.y};
}

qrVector2 Mul(const qrVector2& a, float k) {
    return {a.x * k, a.y * k};
}

qrVector2 Floor(const qrVector2& v) {
    return RoundVector2(v, 0);
}

qrVector2 Transform(const qrMatrix& m, const qrVector2& v) {
    const D3DXVECTOR2 in(v.x, v.y);
    D3DXVECTOR2 out;
    D3DXVec2TransformCoord(&out, &in, &m);
    return {out.x, out.y};
}

qrVector2 InverseTransform(const qrMatrix& m, const qrVector2& v) {
    qrMatrix inverse;
    // A matrix without an inverse leaves nothing usable in the output, so the result is a default
    // vector.
    if (!D3DXMatrixInverse(&inverse, nullptr, &m)) return {};
    return Transform(inverse, v);
}

qrMatrix WorldOf(const qrObject* object) {
    qrMatrix world;
    object->GetWorldMatrix(world);
    return world;
}

// Handle i of a w x h object, clockwise from the top middle.
qrVector2 HandlePoint(int i, const qrVector2& size) {
    // Even indices are edge middles and odd ones corners. The hit tests, the cursors and the
    // overlay rely on that parity, and DragEdges on 0, 2, 4, 6 being top, right, bottom, left. For
    // a 100 x 50 object, index 3 is (100, 50). The index must lie in 0 to 7.
    static const float fx[8] = {0.5f, 1.0f, 1.0f, 1.0f, 0.5f, 0.0f, 0.0f, 0.0f};
    static const float fy[8] = {0.0f, 0.0f, 0.5f, 1.0f, 1.0f, 1.0f, 0.5f, 0.0f};
    return {size.x * fx[i], size.y * fy[i]};
}

bool Beyond(const qrVector2& a, const qrVector2& b, float distance) {
    // Each axis is tested alone, so this is a square and not a circle: with a distance of 5, a
    // pointer 4 away on both axes is not yet beyond.
    return std::fabs(a.x - b.x) > distance || std::fabs(a.y - b.y) > distance;
}

float Trunc(float value, float step) {
    // Cuts toward zero and does not round: with a step of 32, 60 gives 32, 20 gives 0 and -40
    // gives -32. The step must not be zero.
    return step * std::trunc(value / step);
}

// An edge within reach of 0 or the far side snaps to it; otherwise the value goes to the grid.
float SnapAxis(float value, float low, float high, float extent) {
    // value is the position, low and high the box edges it leads to. Moving value by the edge's
    // error puts that edge on the border: value 57 with low 7 becomes 50. The near edge is tested
    // first and wins when both are in reach.
    if (std::fabs(low) <= kSnapDistance) return value - low;
    if (std::fabs(high - extent) <= kSnapDistance) return value + extent - high;
    // Here the position itself lands on the grid, not the edge, so the box's border lies on a grid
    // line only if the pivot offset does too.
    return Trunc(value, kGrid);
}

} // namespace

const std::string& vylSceneManipulator::FillerText() {
    // Built on the first call and kept, so the returned reference stays valid between calls.
    static const std::string filler = [] {
        const std::string paragraph =
            "Lorem ipsum dolor sit amet, consectetur adipisicing elit, sed do eiusmod tempor incididunt ut "
            "labore et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud exercitation ullamco "
            "laboris nisi ut aliquip ex ea commodo consequat. Duis aute irure dolor in reprehenderit in "
            "voluptate velit esse cillum dolore eu fugiat nulla pariatur. Excepteur sint occaecat cupidatat "
            "non proident, sunt in culpa qui officia deserunt mollit anim id est laborum.";
        return paragraph + " " + paragraph + " " + paragraph + " " + paragraph;
    }();
    return filler;
}

vylSceneManipulator::vylSceneManipulator(vylStoryHost* application) : application_(application) {
    // The manager is handed this pointer twice, once per listener kind, so the destructor has to
    // take both back.
    qrInputManager* input = qrInputManager::Instance();
    input->AddMouseListener(this);
    input->AddKeyboardListener(this);
}

vylSceneManipulator::~vylSceneManipulator() {
    // Without an input manager there is no listener list left to leave.
    if (!qrInputManager::Exists()) return;
    qrInputManager::Instance()->RemoveMouseListener(this);
    qrInputManager::Instance()->RemoveKeyboardListener(this);
}

// ---------------------------------------------------------------- state

void vylSceneManipulator::EndDrag() {
    // Ends the drag where it stands: the object keeps its current state and no undo record is
    // made, unlike CancelDrag, which puts the saved state back. Shift and ctrl are forgotten and
    // count again from their next key-down.
    RestoreFilledText();
    buttonDown_ = shift_ = ctrl_ = false;
    dragMode_ = kNone;
}

void vylSceneManipulator::SetEnabled(bool enabled) {
    // Observers hear of the emptied selection while enabled_ still has its old value.
    if (!enabled) ClearSelection(true);
    enabled_ = enabled;
    EndDrag();
}

void vylSceneManipulator::SetEditing(bool editing) {
    // Leaving editing still lets the middle button pan and the modifier keys be tracked, because
    // those handlers look at enabled_ before or instead of notEditing_.
    notEditing_ = !editing;
    if (!editing) ClearSelection(true);
    EndDrag();
}

void vylSceneManipulator::RestoreFilledText() {
    // The reference is dropped before the text is set, so a second call finds nothing to restore.
    // That lets EndDrag, OnMouseUp and CancelDrag call it whether or not a resize had filled a
    // text.
    qrTextBase* text = filledText_.Get();
    filledText_.Reset();
    if (text) text->SetText(savedText_, true);
    savedText_.clear();
}

void vylSceneManipulator::OnObjectRemoved(qrObject* object) {
    if (!object) return;
    // The filled text itself is going away, so its saved string is dropped and not written back.
    if (filledText_.Get() && static_cast<qrObject*>(filledText_.Get()) == object) {
        filledText_.Reset();
        savedText_.clear();
    }
    for (vylObject* selected : selection_) {
        // Deselect removes the element the loop stands on, which ends the validity of its
        // iterator; the return right after it is what keeps the loop from stepping on.
        if (selected->GetInstance() != object) continue;
        Deselect(selected, true);
        return;
    }
}

vylScene* vylSceneManipulator::PageScene() const {
    // Null without an application or a current page. OnMouseDown and OnRightUp give up then, and
    // OnMouseUp skips the click and the rubber band.
    vylPage* page = application_ ? application_->GetStoryManager().GetCurrentPage() : nullptr;
    return page ? &page->GetScene() : nullptr;
}

vylScene* vylSceneManipulator::CurrentScene() const {
    return application_ ? application_->GetStoryManager().GetCurrentScene() : nullptr;
}

void vylSceneManipulator::RequestCursor(vylCursorKind type) {
    // Remembers whether the arrow is showing, so that HoverFeedback asks for it once and not on
    // every move.
    defaultCursor_ = type == vylCursorKind::kArrow;
    vylCursorNotifier::Instance()->Notify(&qrObserver<vylCursorNotifier>::OnCursorChange, type);
}

// ---------------------------------------------------------------- selection

bool vylSceneManipulator::IsSelected(const vylObject* object) const {
    return std::find(selection_.begin(), selection_.end(), object) != selection_.end();
}

qrObject* vylSceneManipulator::GetSingleSelection() const {
    // Null for no selection, for several objects, and for one object that has no live instance, so
    // callers need just one test before touching handles.
    return selection_.size() == 1 ? selection_.front()->GetInstance() : nullptr;
}

void vylSceneManipulator::UpdateSingleTypeName() {
    singleTypeName_ = selection_.size() == 1 ? selection_.front()->GetTypeName() : std::string();
}

void vylSceneManipulator::Select(vylObject* object, bool notify) {
    // Refusing duplicates keeps each object once in the list. A repeated entry would be moved and
    // recorded twice in a group drag.
    if (!object || IsSelected(object)) return;
    selection_.push_back(object);
    if (notify) Notify(&qrObserver<vylSceneManipulator>::OnSelectionChanged);
    UpdateSingleTypeName();
}

void vylSceneManipulator::Deselect(vylObject* object, bool notify) {
    // Removing an object that is not selected changes nothing, but observers are still told when
    // notify is set.
    selection_.remove(object);
    if (notify) Notify(&qrObserver<vylSceneManipulator>::OnSelectionChanged);
    UpdateSingleTypeName();
}

void vylSceneManipulator::ClearSelection(bool notify) {
    selection_.clear();
    if (notify) Notify(&qrObserver<vylSceneManipulator>::OnSelectionChanged);
    singleTypeName_.clear();
}

void vylSceneManipulator::SelectOnly(vylObject* object, bool notify) {
    // Clears and selects silently, so observers get one notification for the exchange and never
    // see the empty state in between. A null object just clears.
    ClearSelection(false);
    if (object) Select(object, false);
    if (notify) Notify(&qrObserver<vylSceneManipulator>::OnSelectionChanged);
}

void vylSceneManipulator::Nudge(const qrVector2& delta) {
    for (vylObject* object : selection_) {
        // An object without a live instance has no position to change and is passed over; the
        // others each get their own notification.
        qrObject* live = object->GetInstance();
        if (!live) continue;
        live->SetPosition(Floor(Add(live->GetPosition(), delta)));
        Notify(&qrObserver<vylSceneManipulator>::OnObjectMoved, live);
    }
}

// ---------------------------------------------------------------- hit tests

int vylSceneManipulator::HandleAt(const qrObject* object, const qrVector2& pointer) {
    const qrVector2 local = object->SceneToLocal(pointer.x, pointer.y);
    // The reach is given in window pixels and the comparison is made in object units, so it is
    // divided by the scale: at a world scale of 2, 6 pixels are 3 units. The floor of 0.001 avoids
    // a division by zero.
    const float reach = kHandleReach / std::max(object->GetWorldScale(), 0.001f);
    for (int i = 0; i < 8; ++i) {
        const qrVector2 at = HandlePoint(i, object->GetSize());
        // The lowest index wins where handles overlap, so an object of zero size always answers 0,
        // the top edge.
        if (std::fabs(local.x - at.x) < reach && std::fabs(local.y - at.y) < reach) return i;
    }
    return -1;
}

bool vylSceneManipulator::OnRotationHandle(const qrObject* object, const qrVector2& pointer) {
    const qrVector2 local = object->SceneToLocal(pointer.x, pointer.y);
    // Multiplying by the world scale brings the offset back to window pixels, which keeps the
    // handle 32 pixels from the pivot at any scale. At a scale of 2, a local offset of 16 hits its
    // centre.
    const qrVector2 d = Mul(Sub(local, object->GetPivot()), object->GetWorldScale());
    return std::fabs(d.x - kRotationHandleOffset) < 10.0f && std::fabs(d.y) < 10.0f;
}

bool vylSceneManipulator::CanResize(const qrObject* object) const {
    // Both the object's own flag and the manipulator's lock can forbid resizing; the overlay, the
    // cursor and the press all ask here so that they agree.
    return (object->GetEditingFlags() & qrObject::kEditNoResize) == 0 && (locks_ & kLockResize) == 0;
}

// ---------------------------------------------------------------- left button

void vylSceneManipulator::OnMouseDown(qrMouseEvent& event) {
    if (!enabled_ || notEditing_) return;
    vylScene* scene = PageScene();
    if (!scene) return;
    const qrVector2 pointer{static_cast<float>(event.x), static_cast<float>(event.y)};
    buttonDown_ = true;
    vylObject* hit = scene->FindObjectAt(pointer.x, pointer.y);
    // A press on nothing, on an unselected object, or with ctrl held may become a click or a
    // rubber band. A plain press on a selected object leaves the mode at kNone, from which
    // DragSingle and DragMany start a move. kPress is provisional: the handle tests below may
    // replace it, since handles also reach outside their object.
    if ((!hit || !IsSelected(hit) || ctrl_) && (locks_ & kLockPress) == 0) {
        dragMode_ = kPress;
        pressPoint_ = bandCorner_ = pointer;
    }
    // Space takes precedence over handles and pivot. savedPosition_ holds the view offset during a
    // pan, not an object's position.
    if (space_) {
        dragMode_ = kPan;
        savedPosition_ = application_->GetViewOffset();
        pressPoint_ = pointer;
        RequestCursor(vylCursorKind::kPan);
        return;
    }
    // Handles exist for a single object only; with several selected, the rest is left to DragMany.
    qrObject* object = GetSingleSelection();
    if (!object) return;
    // The pivot jumps to the pointer at once, so a click without any movement already moves it.
    // The state is saved first because MovePivot changes it.
    if (ctrl_ && shift_ && alt_ && (locks_ & kLockPivot) == 0 &&
        (object->GetEditingFlags() & qrObject::kEditNoPivot) == 0) {
        SaveSingleTransform(object, pointer);
        dragMode_ = kPivot;
        MovePivot(object, pointer);
        return;
    }
    StartHandleDrag(object, pointer);
}

void vylSceneManipulator::SaveSingleTransform(const qrObject* object, const qrVector2& pointer) {
    // The object must be the instance of the only selected entry, since the transform is read from
    // the front of the list. savedTransform_ serves undo and the cancelled pivot drag; the
    // separate values serve the running drags.
    savedTransform_ = selection_.front()->GetTransform();
    savedPosition_ = object->GetPosition();
    savedSize_ = object->GetSize();
    savedScale_ = object->GetScale();
    savedRotation_ = object->GetRotation();
    // The matrix is frozen at the press. Mapping the pointer through the live one would feed each
    // change of scale or position back into the next move.
    savedWorld_ = WorldOf(object);
    pressPoint_ = pointer;
}

void vylSceneManipulator::StartHandleDrag(qrObject* object, const qrVector2& pointer) {
    // Tried in turn are corner scaling, the rotation handle, the source rectangle, resizing, and
    // last the preparation of a move. Where areas overlap, the earlier test wins: a corner beats
    // the rotation handle, which beats an edge.
    const int handle = HandleAt(object, pointer);
    const bool odd = handle >= 0 && handle % 2 == 1;
    const bool even = handle >= 0 && handle % 2 == 0;
    if (odd && (locks_ & kLockScale) == 0) {
        SaveSingleTransform(object, pointer);
        dragMode_ = kScale;
        handle_ = handle;
        return;
    }
    if ((object->GetEditingFlags() & qrObject::kEditNoRotate) == 0 && (locks_ & kLockRotate) == 0 &&
        OnRotationHandle(object, pointer)) {
        SaveSingleTransform(object, pointer);
        dragMode_ = kRotate;
        // Turning about the pivot leaves this point where it is, so it can be computed once for
        // the whole drag.
        rotateCentre_ = Transform(savedWorld_, object->GetPivot());
        return;
    }
    // The source-rectangle keys are tested first: an image that may be resized would
    // otherwise never offer its source rectangle.
    if (even && ctrl_ && alt_ && !shift_ && object->IsA("Image") && (locks_ & kLockSourceRect) == 0) {
        SaveSingleTransform(object, pointer);
        static_cast<qrImage*>(object)->GetSourceRect(savedSourceRect_);
        dragMode_ = kSourceRect;
        handle_ = handle;
        return;
    }
    if (even && CanResize(object)) {
        SaveSingleTransform(object, pointer);
        dragMode_ = kResize;
        handle_ = handle;
        // There is one slot for a filled text, so another text still holding the filler gets its
        // own string back before the slot is reused.
        if (object->IsA("TextBase") && static_cast<qrObject*>(filledText_.Get()) != object) {
            RestoreFilledText();
            auto* text = static_cast<qrTextBase*>(object);
            filledText_ = text;
            // Has to be read before the filler is set below, or the filler would be saved as the
            // text's own content.
            savedText_ = text->GetText();
            // Dragging the top or bottom turns trimming on, dragging a side turns wrapping on, so
            // that the box being dragged governs the text.
            if (handle == 0 || handle == 4) text->SetTrim(true);
            if (handle == 2 || handle == 6) text->SetWrap(true);
            text->SetText(FillerText(), true);
        }
        return;
    }
    // A handle under the pointer whose action is locked or not allowed does not count as a press
    // on the object's body.
    if (handle >= 0) return;
    if (locks_ & kLockMove) return;
    bool over = false;
    for (const vylObject* selected : selection_)
        if (const qrObject* live = selected->GetInstance();
            live && live->HitTest(static_cast<int>(pointer.x), static_cast<int>(pointer.y)))
            over = true;
    // A press beside the object must not drag it, and clearing the flag prevents that. A kPress
    // set earlier still grows into a rubber band, because that step in OnMouseMove does not look
    // at buttonDown_.
    if (!over) buttonDown_ = false;
    // RecordUndo needs the transform from before the move, so it is saved here even though no drag
    // has begun.
    SaveSingleTransform(object, pointer);
    parentRotation_ = object->GetParent() ? object->GetParent()->GetWorldRotation() : 0.0f;
}

// The pivot goes under the pointer (snapped to the edges and the middle) and the position
// follows it, so that an unrotated object keeps its place on screen.
void vylSceneManipulator::MovePivot(qrObject* object, const qrVector2& pointer) {
    const float r = object->GetWorldRotation();
    const float k = std::max(object->GetWorldScale(), 0.001f);
    const float s = object->GetScale();
    // For an unrotated object this is its top left corner in the parent's space, which must stay
    // put. At position 100 with pivot 0 and scale 2, moving the pivot to 50 gives position 100 +
    // 50 * 2 = 200, and the corner is still 200 - 100 = 100.
    const qrVector2 anchor = Sub(object->GetPosition(), Mul(Turn(object->GetPivot(), -r), s));
    qrVector2 d = Mul(Sub(pointer, object->GetWorldPosition()), 1.0f / k);
    const qrVector2& size = object->GetSize();
    const float reach = kHandleReach / k;
    // The pairs hold pointers into d, so a snapped value is written back there. With a width of
    // 100 and a world scale of 1, 4 becomes 0, 47 becomes 50 and 30 stays.
    for (auto [value, extent] :
         {std::pair<float*, float>{&d.x, size.x}, std::pair<float*, float>{&d.y, size.y}}) {
        for (const float target : {0.0f, extent, extent / 2.0f}) {
            if (std::fabs(*value - target) > reach) continue;
            *value = target;
            break;
        }
    }
    object->SetPivot(Floor(Turn(d, r)));
    object->SetPosition(Floor(Add(anchor, Mul(d, s))));
}

void vylSceneManipulator::OnMouseMove(qrMouseEvent& event) {
    if (!enabled_) return;
    const qrVector2 pointer{static_cast<float>(event.x), static_cast<float>(event.y)};
    // Stands before the editing test so that a pan begun with the middle button also works while
    // editing is off.
    if (dragMode_ == kPan) {
        application_->SetViewOffset(Add(savedPosition_, Sub(pointer, pressPoint_)));
        return;
    }
    if (notEditing_) return;
    // Called on every move, not just in a drag: DragSingle also gives the hover cursors.
    if (selection_.size() == 1) {
        if (qrObject* object = GetSingleSelection()) DragSingle(object, pointer);
    } else if (selection_.size() >= 2) {
        DragMany(pointer);
    }
    if (dragMode_ == kPress && (locks_ & kLockRubberBand) == 0 &&
        Beyond(pointer, pressPoint_, kDragThreshold))
        dragMode_ = kRubberBand;
    // Follows in the same event that starts the band, so its first drawn frame already reaches the
    // pointer.
    if (dragMode_ == kRubberBand) bandCorner_ = pointer;
}

void vylSceneManipulator::DragSingle(qrObject* object, const qrVector2& pointer) {
    switch (dragMode_) {
    case kMove:
        DragMove(object, pointer);
        return;
    case kRotate:
        DragRotate(object, pointer);
        return;
    case kScale:
        DragScale(object, pointer);
        return;
    case kResize:
    case kSourceRect:
        DragEdges(object, pointer);
        return;
    case kPivot:
        MovePivot(object, pointer);
        return;
    case kNone:
        // With the button up this is hovering; with it down, the press has not yet travelled far
        // enough to count as a drag.
        if (!buttonDown_) {
            HoverFeedback(object, pointer);
        } else if (Beyond(pointer, pressPoint_, kDragThreshold) && (locks_ & kLockMove) == 0) {
            dragMode_ = kMove;
            savedPosition_ = object->GetPosition();
            // Measuring anew from here keeps the object from jumping by the threshold distance
            // when the move begins.
            pressPoint_ = pointer;
        }
        return;
    default:
        return;
    }
}

void vylSceneManipulator::DragMove(qrObject* object, const qrVector2& pointer) {
    const qrObject* parent = object->GetParent();
    const float parentScale = std::max(parent ? parent->GetWorldScale() : 1.0f, 0.001f);
    // The pointer's way is in window pixels, while a position is in the parent's axes and units,
    // so it is divided by the parent's world scale and turned by its rotation. Under a parent of
    // scale 2, 40 pixels move the object 20 units.
    const qrVector2 offset = Turn(Mul(Sub(pointer, pressPoint_), 1.0f / parentScale), parentRotation_);
    qrVector2 position = Add(savedPosition_, offset);
    if (shift_) {
        // The selection's box in the parent's space (turning left aside).
        const float scale = object->GetScale();
        // The position is where the pivot lies, so the box starts pivot times scale before it.
        // With position 170, pivot 50, scale 1 and width 100 the box runs from 120 to 220; in a
        // parent 800 wide neither edge is near, and 170 goes to 160.
        const qrVector2 topLeft = Sub(position, Mul(object->GetPivot(), scale));
        const qrVector2 bottomRight = Add(topLeft, Mul(object->GetSize(), scale));
        // An object without a parent snaps to the stage root's size instead.
        const qrObject* frame = parent ? parent : stageRoot_;
        const qrVector2 extent = frame ? frame->GetSize() : qrVector2{};
        position.x = SnapAxis(position.x, topLeft.x, bottomRight.x, extent.x);
        position.y = SnapAxis(position.y, topLeft.y, bottomRight.y, extent.y);
    }
    object->SetPosition(Floor(position));
}

// The angle between the directions from the centre to the press and to the pointer. A pointer
// on the centre has no direction: the object keeps its rotation.
void vylSceneManipulator::DragRotate(qrObject* object, const qrVector2& pointer) {
    const qrVector2 a = Sub(pressPoint_, rotateCentre_);
    const qrVector2 b = Sub(pointer, rotateCentre_);
    const float la = std::hypot(a.x, a.y), lb = std::hypot(b.x, b.y);
    if (la <= 0.0f || lb <= 0.0f) return;
    // Rounding can push the quotient just outside -1 to 1, where acos gives no number.
    const float cosine = std::clamp((a.x * b.x + a.y * b.y) / (la * lb), -1.0f, 1.0f);
    float angle = std::acos(cosine);
    // acos gives the size of the angle but not its side; the sign of the cross product supplies
    // it. From a press at (10, 0) off the centre to a pointer at (0, 10) the product is 100 and
    // the angle +pi/2; to (0, -10) it is -100 and the angle -pi/2.
    if (a.x * b.y - a.y * b.x <= 0.0f) angle = -angle;
    float rotation = savedRotation_ + angle;
    if (shift_) {
        const float step = 2.0f * kPi / 16.0f;
        // Steps are a sixteenth of a full turn, 22.5 degrees. Half a step is added before the cut
        // so that a positive rotation goes to the nearest one: 30 degrees becomes 41.25 and then
        // 22.5, while 35 becomes 46.25 and then 45.
        rotation = std::fmod(rotation, 2.0f * kPi) + kPi / 16.0f;
        rotation = Trunc(rotation, step);
    }
    object->SetRotation(rotation);
}

void vylSceneManipulator::DragScale(qrObject* object, const qrVector2& pointer) {
    // Example with size 100 x 50, pivot 0, scale 1 and the bottom right corner: a pointer at (150,
    // 60) is (50, 10) past the corner, a change of 0.5 in x and 0.2 in y. The larger one wins and
    // the scale becomes 1.5.
    const qrVector2 local = InverseTransform(savedWorld_, pointer);
    const qrVector2 corner = HandlePoint(handle_, savedSize_);
    const qrVector2 reach = Sub(corner, object->GetPivot());
    const qrVector2 offset = Sub(local, corner);
    float change = 0.0f;
    bool any = false;
    for (auto [d, o] :
         {std::pair<float, float>{reach.x, offset.x}, std::pair<float, float>{reach.y, offset.y}}) {
        // The pivot lies level with the corner on this axis, so no scale could move the corner
        // along it, and the division would be by zero. If both axes are skipped, the scale stays
        // as it was.
        if (d == 0.0f) continue;
        const float c = o / d * savedScale_;
        // The first usable axis is taken whatever its sign. Comparing with the initial 0 would
        // discard every shrinking change: of -0.3 and -0.2, -0.2 must win, not 0.
        if (!any || c > change) change = c;
        any = true;
    }
    float scale = savedScale_ + change;
    if (shift_) scale = Trunc(scale, 0.1f);
    // The limit comes after the cut to tenths, which turns a scale such as 0.07 into 0.
    object->SetScale(std::max(scale, kMinScale));
}

// Resize and source rectangle: the dragged edge follows the pointer in the object's space at
// the press; the position follows the top or left edge.
void vylSceneManipulator::DragEdges(qrObject* object, const qrVector2& pointer) {
    const qrVector2 local = InverseTransform(savedWorld_, pointer);
    // Each value is how far its edge has moved since the press, so the three edges not being
    // dragged stay at 0.
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    switch (handle_) {
    case 0:
        top = local.y;
        break;
    case 2:
        right = local.x - savedSize_.x;
        break;
    case 4:
        bottom = local.y - savedSize_.y;
        break;
    case 6:
        left = local.x;
        break;
    default:
        return;
    }
    // Snapping works on the distance moved, not on the edge's place: an edge that starts at 5 goes
    // to 21, not 16.
    if (shift_) {
        left = Trunc(left, 16.0f);
        top = Trunc(top, 16.0f);
        right = Trunc(right, 16.0f);
        bottom = Trunc(bottom, 16.0f);
    }
    // Only the left and top edges shift the origin. The shift is scaled and turned into the
    // parent's axes: at scale 2, unrotated, pulling the left edge to -10 moves the position by -20
    // and makes a width of 100 into 110, so the right edge stays in place.
    const qrVector2 moved = Turn(Mul({left, top}, savedScale_), -savedRotation_);
    object->SetPosition(Floor(Add(savedPosition_, moved)));
    if (dragMode_ == kSourceRect) {
        qrRect rect = savedSourceRect_;
        // The rectangle takes whole numbers, so the fraction of each distance is cut off toward
        // zero. The image's size is left alone in this mode.
        rect.left += static_cast<int>(left);
        rect.top += static_cast<int>(top);
        rect.right += static_cast<int>(right);
        rect.bottom += static_cast<int>(bottom);
        static_cast<qrImage*>(object)->SetSourceRect(rect);
        return;
    }
    object->SetSize(Floor({savedSize_.x + right - left, savedSize_.y + bottom - top}));
}

void vylSceneManipulator::DragMany(const qrVector2& pointer) {
    if (dragMode_ == kNone && buttonDown_ && Beyond(pointer, pressPoint_, kDragThreshold)) {
        dragMode_ = kMove;
        // savedPositions_ runs parallel to selection_: an object without an instance still gets an
        // entry, or every later object would take its neighbour's position. RecordUndo and
        // CancelDrag rely on the same order.
        savedPositions_.clear();
        for (const vylObject* object : selection_)
            savedPositions_.push_back(object->GetInstance() ? object->GetInstance()->GetPosition()
                                                            : qrVector2{});
        pressPoint_ = pointer;
        application_->SetChanged(true);
        return;
    }
    if (dragMode_ != kMove) return;
    const float rootScale = std::max(stageRoot_ ? stageRoot_->GetScale() : 1.0f, 0.001f);
    qrVector2 offset = Mul(Sub(pointer, pressPoint_), 1.0f / rootScale);
    // The common offset is snapped, not each position, so the objects keep their distances: an
    // offset of 40 moves all of them by 32.
    if (shift_) offset = {Trunc(offset.x, 16.0f), Trunc(offset.y, 16.0f)};
    std::size_t i = 0;
    for (vylObject* object : selection_) {
        qrObject* live = object->GetInstance();
        if (live && i < savedPositions_.size()) live->SetPosition(Floor(Add(savedPositions_[i], offset)));
        // Counts passed-over objects too, which keeps the index in step with savedPositions_.
        ++i;
    }
}

void vylSceneManipulator::HoverFeedback(const qrObject* object, const qrVector2& pointer) {
    const int handle = HandleAt(object, pointer);
    // Corners depend on the scale lock, edges on CanResize, matching what StartHandleDrag would
    // accept there.
    const bool usable = handle >= 0 && (handle % 2 == 1 ? (locks_ & kLockScale) == 0 : CanResize(object));
    if (usable && !OnRotationHandle(object, pointer)) {
        // Handle 0 is the top edge's middle, then clockwise.
        static const vylCursorKind kCursors[8] = {vylCursorKind::kSizeNS, vylCursorKind::kSizeNESW,
                                                  vylCursorKind::kSizeWE, vylCursorKind::kSizeNWSE,
                                                  vylCursorKind::kSizeNS, vylCursorKind::kSizeNESW,
                                                  vylCursorKind::kSizeWE, vylCursorKind::kSizeNWSE};
        RequestCursor(kCursors[handle]);
    } else if (!defaultCursor_) {
        RequestCursor(vylCursorKind::kArrow);
    }
}

void vylSceneManipulator::OnMouseUp(qrMouseEvent& event) {
    if (!enabled_ || notEditing_) return;
    const qrVector2 pointer{static_cast<float>(event.x), static_cast<float>(event.y)};
    const bool hasPage = PageScene() != nullptr;
    // The steps below read dragMode_, and the filler text is taken out before the undo record is
    // made. The mode and the button flag may therefore be reset only at the very end.
    if (dragMode_ == kRubberBand && hasPage) FinishRubberBand(pointer);
    if (dragMode_ == kPress && hasPage) FinishPress(pointer);
    RestoreFilledText();
    // buttonDown_ is false here after a right-button cancel or a press beside the object, so
    // neither leaves an undo record.
    if (buttonDown_ && !attached_) {
        RecordUndo();
        application_->SetChanged(true);
    }
    // Only a single object is reported by kind of change; after a group move observers get just
    // OnManipulationEnd.
    if (selection_.size() == 1) NotifyDragged(selection_.front()->GetInstance());
    if (dragMode_ != kNone && dragMode_ != kPress && dragMode_ != kRubberBand && !selection_.empty())
        Notify(&qrObserver<vylSceneManipulator>::OnManipulationEnd);
    dragMode_ = kNone;
    buttonDown_ = false;
    RequestCursor(vylCursorKind::kArrow);
}

void vylSceneManipulator::FinishRubberBand(const qrVector2& pointer) {
    (void)pointer;
    Notify(&qrObserver<vylSceneManipulator>::OnSelectionChanging);
    std::list<vylObject*> inside;
    if (vylScene* scene = CurrentScene()) {
        // The band may be drawn in any direction, so its corners are sorted into smallest and
        // largest first.
        const qrRectF rect{std::min(pressPoint_.x, bandCorner_.x), std::min(pressPoint_.y, bandCorner_.y),
                           std::max(pressPoint_.x, bandCorner_.x), std::max(pressPoint_.y, bandCorner_.y)};
        scene->CollectObjectsInRect(rect, inside);
    }
    // Without a modifier the band replaces the selection, with shift it adds, and with ctrl it
    // removes; ctrl wins when both are held.
    if (!ctrl_ && !shift_) ClearSelection(true);
    for (vylObject* object : inside) {
        if (object->IsActor()) continue;
        if (ctrl_)
            Deselect(object, false);
        else
            Select(object, false);
    }
    // The loop works silently and this one call reports the whole result, however many objects the
    // band held.
    Notify(&qrObserver<vylSceneManipulator>::OnSelectionChanged);
}

void vylSceneManipulator::FinishPress(const qrVector2& pointer) {
    Notify(&qrObserver<vylSceneManipulator>::OnSelectionChanging);
    vylScene* scene = CurrentScene();
    // The object under the release point counts, not the one under the press; the two can differ
    // by up to the drag threshold.
    vylObject* hit = scene ? scene->FindObjectAt(pointer.x, pointer.y) : nullptr;
    if (hit) {
        if (hit->IsActor()) return;
        // Shift is tested first here and wins over ctrl. Ctrl only takes objects away, so a ctrl
        // click on an unselected object leaves the selection as it is.
        if (shift_)
            Select(hit, true);
        else if (ctrl_)
            Deselect(hit, true);
        else
            SelectOnly(hit, true);
    } else if (!shift_ && !ctrl_) {
        ClearSelection(true);
    }
}

void vylSceneManipulator::RecordUndo() {
    // A group move records its starting positions only, as nothing else about the objects has
    // changed.
    if (dragMode_ == kMove && selection_.size() >= 2) {
        vylUndoHistory::Instance()->Push(new vylUndoMultiMove(selection_, savedPositions_));
        return;
    }
    const bool transformed = dragMode_ == kMove || dragMode_ == kRotate || dragMode_ == kScale ||
                             dragMode_ == kResize || dragMode_ == kPivot;
    if (!transformed || selection_.size() != 1) return;
    // This is the state from before the drag; the object itself already has the new one.
    const vylObjectTransform& t = savedTransform_;
    vylUndoHistory::Instance()->Push(new vylUndoTransform(selection_.front(), t.position.x, t.position.y,
                                                          t.size.x, t.size.y, t.pivot.x, t.pivot.y, t.scale,
                                                          t.rotation));
}

void vylSceneManipulator::NotifyDragged(qrObject* object) {
    if (!object) return;
    switch (dragMode_) {
    case kMove:
        Notify(&qrObserver<vylSceneManipulator>::OnObjectMoved, object);
        break;
    case kRotate:
        Notify(&qrObserver<vylSceneManipulator>::OnObjectRotated, object);
        break;
    case kScale:
        Notify(&qrObserver<vylSceneManipulator>::OnObjectScaled, object);
        break;
    case kResize:
        Notify(&qrObserver<vylSceneManipulator>::OnObjectResized, object);
        break;
    case kPivot:
        Notify(&qrObserver<vylSceneManipulator>::OnPivotMoved, object);
        break;
    case kSourceRect:
        Notify(&qrObserver<vylSceneManipulator>::OnSourceRectChanged, object);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- other buttons

// The drag is cancelled: the object goes back to what it was at the press.
void vylSceneManipulator::CancelDrag() {
    // Each mode puts back just what its drag alters. Resizing and the source rectangle also
    // restore the position, because dragging the top or left edge shifts it.
    qrObject* object = GetSingleSelection();
    switch (dragMode_) {
    case kScale:
        if (object) object->SetScale(savedScale_);
        break;
    case kRotate:
        if (object) object->SetRotation(savedRotation_);
        break;
    case kResize:
        if (object) {
            object->SetSize(savedSize_);
            object->SetPosition(savedPosition_);
        }
        break;
    case kSourceRect:
        if (object) {
            static_cast<qrImage*>(object)->SetSourceRect(savedSourceRect_);
            object->SetPosition(savedPosition_);
        }
        break;
    case kPivot:
        if (object) selection_.front()->SetTransform(savedTransform_);
        break;
    case kMove:
        // The single object is null in a group move, which leads to the walk over savedPositions_
        // below.
        if (object) {
            object->SetPosition(savedPosition_);
            break;
        }
        {
            std::size_t i = 0;
            for (vylObject* selected : selection_) {
                if (selected->GetInstance() && i < savedPositions_.size())
                    selected->GetInstance()->SetPosition(savedPositions_[i]);
                ++i;
            }
        }
        break;
    default:
        break;
    }
    RestoreFilledText();
}

void vylSceneManipulator::OnRightDown(qrMouseEvent& event) {
    (void)event;
    if (!enabled_ || notEditing_) return;
    // Must run before the mode is cleared, since it chooses by dragMode_. With the flag and mode
    // reset, the later release of the left button records nothing. A pan has no saved state to
    // return to here, so the view stays where it was dragged.
    CancelDrag();
    buttonDown_ = shift_ = ctrl_ = alt_ = space_ = false;
    dragMode_ = kNone;
    RequestCursor(vylCursorKind::kArrow);
}

void vylSceneManipulator::OnRightUp(qrMouseEvent& event) {
    if (!enabled_ || notEditing_ || (locks_ & kLockRightButton) != 0) return;
    vylScene* scene = PageScene();
    if (!scene) return;
    vylObject* hit = scene->FindObjectAt(static_cast<float>(event.x), static_cast<float>(event.y));
    if (hit) {
        if (hit->IsActor()) return;
        // The first right click on an unselected object only selects it. The context request comes
        // from a click on an object already selected, or on empty space.
        if (!IsSelected(hit)) {
            SelectOnly(hit, true);
            return;
        }
    }
    Notify(&qrObserver<vylSceneManipulator>::OnContextRequest);
}

void vylSceneManipulator::OnMiddleDown(qrMouseEvent& event) {
    // A running left-button drag owns savedPosition_ and pressPoint_, which a pan would overwrite.
    if (!enabled_ || buttonDown_) return;
    dragMode_ = kPan;
    savedPosition_ = application_->GetViewOffset();
    pressPoint_ = {static_cast<float>(event.x), static_cast<float>(event.y)};
    RequestCursor(vylCursorKind::kPan);
}

void vylSceneManipulator::OnMiddleUp(qrMouseEvent& event) {
    (void)event;
    // Another mode must survive the release of the middle button, because a left-button drag may
    // be running.
    if (!enabled_ || dragMode_ != kPan) return;
    dragMode_ = kNone;
    RequestCursor(vylCursorKind::kArrow);
}

// ---------------------------------------------------------------- keys

void vylSceneManipulator::OnKeyDown(std::int32_t key) {
    if (!enabled_) return;
    if (IsKey(key, {306, 42, 54})) shift_ = true;
    if (IsKey(key, {308, 29, 157})) ctrl_ = true;
    if (IsKey(key, {307, 56, 184})) alt_ = true;
    if (IsKey(key, {32, 57})) space_ = true;
    // Modifiers are tracked above even while editing is off, so they are right when it is turned
    // on; only the nudging stops here.
    if (notEditing_) return;
    const float step = shift_ ? 10.0f : 1.0f;
    if (IsKey(key, {316, 205}))
        Nudge({step, 0.0f});
    else if (IsKey(key, {314, 203}))
        Nudge({-step, 0.0f});
    else if (IsKey(key, {315, 200}))
        Nudge({0.0f, -step});
    else if (IsKey(key, {317, 208}))
        Nudge({0.0f, step});
}

void vylSceneManipulator::OnKeyUp(std::int32_t key) {
    if (!enabled_) return;
    if (IsKey(key, {306, 42, 54})) shift_ = false;
    if (IsKey(key, {308, 29, 157})) ctrl_ = false;
    if (IsKey(key, {307, 56, 184})) alt_ = false;
    if (IsKey(key, {32, 57})) {
        space_ = false;
        // Releasing space also ends a pan that the middle button began.
        if (dragMode_ == kPan) {
            dragMode_ = kNone;
            RequestCursor(vylCursorKind::kArrow);
        }
    }
    // Acts on release and only without modifiers, so combinations with this key are free for other
    // uses.
    if (IsKey(key, {127, 211}) && !shift_ && !ctrl_ && !alt_ && !space_) {
        if ((locks_ & kLockDelete) == 0) Notify(&qrObserver<vylSceneManipulator>::OnDeleteRequest);
        return;
    }
    // Exactly ctrl alone is wanted from here on. The key codes compared are those of capital
    // letters.
    if (!ctrl_ || shift_ || alt_) return;
    switch (key) {
    case 'C':
        Notify(&qrObserver<vylSceneManipulator>::OnCopyRequest);
        break;
    case 'X':
        Notify(&qrObserver<vylSceneManipulator>::OnCutRequest);
        // Ctrl is taken as released after this request and after Z or Y, so further letters do
        // nothing until its next key-down.
        ctrl_ = false;
        break;
    case 'V':
        Notify(&qrObserver<vylSceneManipulator>::OnPasteRequest);
        break;
    case 'Z':
    case 'Y':
        ctrl_ = false;
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- overlay

// An image's whole texture, faint, around the part its source rectangle shows (in the image's
// own space, where the source rectangle covers the image).
void vylSceneManipulator::ShowWholeTexture(qrPrimitiveBatch& batch, const qrObject& image) {
    // The caller must have checked that the object is an "Image", because the cast below does not.
    const qrTexture* texture = image.GetTexture();
    if (!texture || !texture->GetDeviceTexture()) return;
    qrRect rect;
    static_cast<const qrImage&>(image).GetSourceRect(rect);
    const float width = static_cast<float>(rect.right - rect.left);
    const float height = static_cast<float>(rect.bottom - rect.top);
    // An empty or reversed rectangle gives no usable scale and would divide by zero.
    if (width <= 0.0f || height <= 0.0f) return;
    // Image units per texture pixel. An image of 200 x 100 showing the part from (50, 20) to (150,
    // 70) has a scale of 2, so a 256 x 128 texture is drawn from (-100, -40) at 512 x 256, and the
    // shown part falls exactly on the image.
    const qrVector2 scale{image.GetSize().x / width, image.GetSize().y / height};
    batch.AddTexturedRect({-static_cast<float>(rect.left) * scale.x, -static_cast<float>(rect.top) * scale.y},
                          {static_cast<float>(texture->GetWidth()) * scale.x,
                           static_cast<float>(texture->GetHeight()) * scale.y},
                          texture->GetDeviceTexture(), {0.0f, 0.0f}, {1.0f, 1.0f}, qrColor(0x40FFFFFFu));
}

void vylSceneManipulator::DrawOverlay() {
    if (!enabled_ || !qrDirectXDevice::Exists()) return;
    IDirect3DDevice9* device = qrDirectXDevice::Instance()->GetDevice();
    const qrColor black(0xFF000000u);
    const qrColor green(0xFF00FF00u);
    if (qrObject* object = GetSingleSelection()) {
        const qrMatrix world = WorldOf(object);
        const qrVector2& size = object->GetSize();
        // In the object's own space.
        qrPrimitiveBatch local;
        if (local.Begin(device, 1024)) {
            if (attached_) {
                // Everything outside the object dimmed: four wide bands around it.
                const float far = 100000.0f;
                const qrColor dim(0x80000000u);
                // The upper and lower bands take the full width and the side bands only the
                // object's height. They do not overlap, as the half-transparent colour would come
                // out darker there.
                local.AddFilledRect({-far, -far}, {2.0f * far + size.x, far}, dim);
                local.AddFilledRect({-far, size.y}, {2.0f * far + size.x, far}, dim);
                local.AddFilledRect({-far, 0.0f}, {far, size.y}, dim);
                local.AddFilledRect({size.x, 0.0f}, {far, size.y}, dim);
            }
            // The same keys with which StartHandleDrag offers the source rectangle.
            if (ctrl_ && alt_ && !shift_ && object->IsA("Image")) ShowWholeTexture(local, *object);
            local.AddRectOutline({0.0f, 0.0f}, size, green);
            if (singleTypeName_ == "Text" && object->IsA("TextBase")) {
                const auto* text = static_cast<const qrTextBase*>(object);
                const qrColor yellow(0xFFFFFF00u);
                // Yellow on the bottom edge means that trimming is off, on the right edge that
                // wrapping is off. It is drawn after the green outline so that it covers it.
                if (!text->GetTrim()) local.AddLine({0.0f, size.y}, size, yellow);
                if (!text->GetWrap()) local.AddLine({size.x, 0.0f}, size, yellow);
            }
            if (ctrl_ && shift_ && alt_) {
                // The pivot's snapping lines: the middle of each axis.
                const qrColor guide(0x80000000u);
                local.AddLine({size.x / 2.0f, 0.0f}, {size.x / 2.0f, size.y}, guide);
                local.AddLine({0.0f, size.y / 2.0f}, {size.x, size.y / 2.0f}, guide);
            }
            local.DrawTransformed(world);
        }
        // In window pixels, so that handles keep their size whatever the object's scale.
        qrPrimitiveBatch marks;
        if (!marks.Begin(device, 2048)) return;
        const bool sourceRect = dragMode_ == kSourceRect;
        // Edge handles also stay visible during a source-rectangle drag, in red, even where
        // resizing is not allowed.
        if (CanResize(object) || sourceRect ||
            (object->GetEditingFlags() & qrObject::kEditEdgeHandles) != 0) {
            const qrColor fill(sourceRect ? 0xFFFF0000u : 0xFF0080FFu);
            for (int i = 0; i < 8; i += 2)
                marks.AddHandle(Transform(world, HandlePoint(i, size)), 4.0f, fill, black);
        }
        if ((locks_ & kLockScale) == 0) {
            for (int i = 1; i < 8; i += 2)
                marks.AddHandle(Transform(world, HandlePoint(i, size)), 4.0f, qrColor(0xFFFF8000u), black);
        }
        const bool rotatable =
            (locks_ & kLockRotate) == 0 && (object->GetEditingFlags() & qrObject::kEditNoRotate) == 0;
        if (rotatable && !object->IsA("SystemText")) {
            const qrVector2 pivot = Transform(world, object->GetPivot());
            for (int quarter = 0; quarter < 4; ++quarter)
                marks.AddPie(pivot, 12.0f, quarter * kPi / 2.0f, (quarter + 1) * kPi / 2.0f,
                             qrColor(quarter % 2 == 0 ? 0x80000000u : 0x80FFFFFFu), 8);
            marks.AddCircle(pivot, 12.0f, qrColor(0xFFFFFFFFu), 24);
            marks.AddLine({pivot.x - 32.0f, pivot.y}, {pivot.x + 32.0f, pivot.y}, black);
            marks.AddLine({pivot.x, pivot.y - 32.0f}, {pivot.x, pivot.y + 32.0f}, black);
            const float r = object->GetWorldRotation();
            // Turned by -r and placed the same distance from the pivot that OnRotationHandle
            // tests, so the mark and its hit area stay together.
            const qrVector2 handle = Add(pivot, Turn({kRotationHandleOffset, 0.0f}, -r));
            marks.AddDisc(handle, 8.0f, qrColor(0xFF60FF00u), 16);
            marks.AddCircle(handle, 4.0f, black, 12);
            marks.AddCircle(handle, 8.0f, black, 16);
        }
        marks.Draw();
    } else if (selection_.size() >= 2) {
        for (const vylObject* selected : selection_) {
            const qrObject* object = selected->GetInstance();
            if (!object) continue;
            // Every object needs a batch of its own, because a batch is drawn with a single world
            // matrix.
            qrPrimitiveBatch frame;
            if (!frame.Begin(device, 64)) return;
            frame.AddFilledRect({0.0f, 0.0f}, object->GetSize(), qrColor(0x300000FFu));
            frame.AddRectOutline({0.0f, 0.0f}, object->GetSize(), green);
            frame.DrawTransformed(WorldOf(object));
        }
    }
    if (dragMode_ == kRubberBand) {
        qrPrimitiveBatch band;
        if (!band.Begin(device, 16)) return;
        // The corner is the smaller coordinate on each axis and the size is made positive, so the
        // band looks the same in whichever direction it is pulled.
        const qrVector2 corner{std::min(pressPoint_.x, bandCorner_.x),
                               std::min(pressPoint_.y, bandCorner_.y)};
        band.AddRectOutline(
            corner, {std::fabs(bandCorner_.x - pressPoint_.x), std::fabs(bandCorner_.y - pressPoint_.y)},
            qrColor(0xFFFFFFFFu));
        band.Draw();
    }
}
