// The editing aid with which an author picks the objects of the current page's scene with the
// mouse and moves, resizes, scales and rotates them, moves their pivot, changes an image's
// source rectangle, pans the view, and asks (through its observers) for delete, copy, cut and
// paste. It draws its handles over the scene and records each finished drag in the undo
// history. The story application creates it; the player disables it at start-up, so there it
// takes no input and draws nothing. Window thread only: it works from the input manager's
// callbacks. Leans on the story application (stage root, view offset, current page), the
// scene's hit tests, the cursor notifier and the primitive batch.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "core/qrMath.h"
#include "core/qrObservable.h"
#include "core/qrWeakRef.h"
#include "input/qrKeyboardListener.h"
#include "input/qrMouseListener.h"
#include "render/qrMatrix.h"
#include "story/vylObjectTransform.h"
#include "text/qrTextBase.h"

class qrObject;
class qrPrimitiveBatch;
class vylStoryHost;
class vylObject;
class vylScene;
class vylSceneManipulator;
enum class vylCursorKind;

template <>
class qrObserver<vylSceneManipulator> {
public:
    virtual ~qrObserver() = default;
    virtual void OnSelectionChanging() {}
    virtual void OnSelectionChanged() {}
    virtual void OnContextRequest() {}
    virtual void OnManipulationEnd() {}
    virtual void OnDeleteRequest() {}
    virtual void OnCopyRequest() {}
    virtual void OnCutRequest() {}
    virtual void OnPasteRequest() {}
    virtual void OnObjectMoved(qrObject* object) { (void)object; }
    virtual void OnObjectResized(qrObject* object) { (void)object; }
    virtual void OnObjectScaled(qrObject* object) { (void)object; }
    virtual void OnObjectRotated(qrObject* object) { (void)object; }
    virtual void OnPivotMoved(qrObject* object) { (void)object; }
    virtual void OnSourceRectChanged(qrObject* object) { (void)object; }
};

class vylSceneManipulator : public qrMouseListener,
                            public qrKeyboardListener,
                            public qrObservable<vylSceneManipulator> {
public:
    enum DragMode {
        kNone = 0,
        kMove = 1,
        kRotate = 2,
        kScale = 4,
        kResize = 8,
        kPan = 16,
        kPivot = 32,
        kSourceRect = 64,
        kPress = 128,
        kRubberBand = 256
    };
    // Lock flags: a set bit withholds the operation.
    enum Lock {
        kLockMove = 0x001,
        kLockRotate = 0x002,
        kLockScale = 0x004,
        kLockResize = 0x008,
        kLockPivot = 0x020,
        kLockSourceRect = 0x040,
        kLockPress = 0x080,
        kLockRubberBand = 0x100,
        kLockDelete = 0x200,
        kLockRightButton = 0x400,
        kLockAll = 0x7FF // every bit (0x010 withholds nothing)
    };
    // The filler a text shows while it is resized: Lorem ipsum, four times.
    static const std::string& FillerText();

    // Registers with the input manager as a mouse and a keyboard listener.
    explicit vylSceneManipulator(vylStoryHost* application);
    // Leaves both listener lists (while the input manager exists): a key after the manipulator
    // is gone must not reach it.
    ~vylSceneManipulator() override;
    vylSceneManipulator(const vylSceneManipulator&) = delete;
    vylSceneManipulator& operator=(const vylSceneManipulator&) = delete;

    void SetStageRoot(qrObject* root) { stageRoot_ = root; }
    // false clears the selection (notified) and ends any drag, giving a filled text its own
    // text back.
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return enabled_; }
    // false while a story plays: mouse and nudge input ignored; both clear the selection
    // (notified when false) and end any drag.
    void SetEditing(bool editing);
    bool IsEditing() const { return !notEditing_; }

    bool IsSelected(const vylObject* object) const;
    // The live object of the only selected object; null unless exactly one is selected.
    qrObject* GetSingleSelection() const;
    const std::list<vylObject*>& GetSelection() const { return selection_; }
    void Select(vylObject* object, bool notify);
    void Deselect(vylObject* object, bool notify);
    void ClearSelection(bool notify);
    void SelectOnly(vylObject* object, bool notify);
    // Each selected object's position + delta, rounded down; OnObjectMoved for each.
    void Nudge(const qrVector2& delta);
    // A live object is leaving the scene: the selected story object that owns it is deselected
    // (notified), and a filled text that it is is forgotten.
    void OnObjectRemoved(qrObject* object);
    // A text showing the filler gets its own text back and is forgotten (the stage is about to
    // be cleared, or the drag is over).
    void RestoreFilledText();

    int GetLockFlags() const { return locks_; }
    void SetLockFlags(int locks) { locks_ = locks; }
    // Set while a transform action edits through the manipulator.
    bool IsActionEditing() const { return attached_; }
    void SetActionEditing(bool attached) { attached_ = attached; }
    int GetDragMode() const { return dragMode_; }
    const std::string& GetSingleTypeName() const { return singleTypeName_; }

    // The handles and frames over the scene; only while enabled and with a device.
    void DrawOverlay();

    // qrMouseListener, qrKeyboardListener: nothing while disabled.
    void OnMouseDown(qrMouseEvent& event) override;
    void OnMouseUp(qrMouseEvent& event) override;
    void OnMouseMove(qrMouseEvent& event) override;
    void OnRightDown(qrMouseEvent& event) override;
    void OnRightUp(qrMouseEvent& event) override;
    void OnMiddleDown(qrMouseEvent& event) override;
    void OnMiddleUp(qrMouseEvent& event) override;
    void OnKeyDown(std::int32_t key) override;
    void OnKeyUp(std::int32_t key) override;

private:
    vylScene* PageScene() const;
    vylScene* CurrentScene() const;
    void RequestCursor(vylCursorKind type);
    void EndDrag();
    // The handle (0-7) under the pointer, or -1.
    static int HandleAt(const qrObject* object, const qrVector2& pointer);
    static bool OnRotationHandle(const qrObject* object, const qrVector2& pointer);
    bool CanResize(const qrObject* object) const;
    void StartHandleDrag(qrObject* object, const qrVector2& pointer);
    void SaveSingleTransform(const qrObject* object, const qrVector2& pointer);
    void MovePivot(qrObject* object, const qrVector2& pointer);
    void DragSingle(qrObject* object, const qrVector2& pointer);
    void DragMove(qrObject* object, const qrVector2& pointer);
    void DragRotate(qrObject* object, const qrVector2& pointer);
    void DragScale(qrObject* object, const qrVector2& pointer);
    void DragEdges(qrObject* object, const qrVector2& pointer);
    void DragMany(const qrVector2& pointer);
    void HoverFeedback(const qrObject* object, const qrVector2& pointer);
    void FinishRubberBand(const qrVector2& pointer);
    void FinishPress(const qrVector2& pointer);
    void RecordUndo();
    void NotifyDragged(qrObject* object);
    void CancelDrag();
    void UpdateSingleTypeName();
    static void ShowWholeTexture(qrPrimitiveBatch& batch, const qrObject& image);

    bool buttonDown_ = false;
    bool shift_ = false, ctrl_ = false, alt_ = false, space_ = false;
    bool notEditing_ = false;
    int dragMode_ = kNone;
    int handle_ = 0;
    qrVector2 pressPoint_;
    qrVector2 savedPosition_;
    float savedRotation_ = 0.0f;
    float parentRotation_ = 0.0f; // of a move: the rotation of the object's parent
    qrVector2 rotateCentre_;      // of a rotation: the pivot's window position
    qrVector2 savedSize_;
    float savedScale_ = 1.0f;
    qrRect savedSourceRect_;
    qrMatrix savedWorld_;
    qrVector2 bandCorner_;
    vylObjectTransform savedTransform_;
    vylStoryHost* application_;
    qrObject* stageRoot_ = nullptr;
    // Weak: the text may go with its page while it shows the filler.
    qrWeakRef<qrTextBase> filledText_;
    std::string savedText_;
    bool enabled_ = true;
    int locks_ = 0;
    bool attached_ = false;
    bool defaultCursor_ = true;
    std::list<vylObject*> selection_;
    std::vector<qrVector2> savedPositions_;
    std::string singleTypeName_;
};
