// Canvas sets: states read into the root, the cross-fade copy, and their XML.
#include "scene/objects/qrImageSet.h"

#include "core/StringUtils.h"
#include "core/qrXML.h"
#include "scene/modifiers/qrObjectModAlpha.h"
#include "scene/modifiers/qrObjectModDestroy.h"
#include "scene/objects/qrContainer.h"
#include "scene/properties/qrPropertySheet.h"

// Fills a canvas from the chosen state's objects and fades the previous picture out when a switch
// is animated. Load reads the object, the states, the canvas size and the mask, then fills the
// root from saved live objects or from the state's definition, and creates the render surface
// last. Later switches arrive at ApplyState through SetState, which either empties the root for
// reuse or hands it to a fading copy and starts a new one.
float qrImageSet::FadeTime(qrStateTransition transition) {
    switch (transition) {
    case kStateTransitionSlow:
        return 0.5f;
    case kStateTransitionSlower:
        return 1.0f;
    case kStateTransitionSlowest:
        return 2.0f;
    default:
        return 0.25f;
    }
}

bool qrImageSet::Load(qrXML* cursor) {
    if (!cursor) return false;
    ownChildren_ = true;
    const bool loaded = qrFlipable::Load(cursor);
    // Cleared before the result is tested, so a failed load doesn't leave the flag set.
    ownChildren_ = false;
    // States are read without applying one, because a "CurrentState" child, if there is one, takes
    // the place of the definition.
    if (!loaded || !qrStateObject::Load(cursor, false)) return false;
    // The canvas is sized from its content for "auto", or when neither attribute is given; a
    // "size" alone turns this off.
    const bool automatic = cursor->ReadString("canvas-size", "") == "auto" ||
                           (!cursor->HasAttribute("canvas-size") && !cursor->HasAttribute("size"));
    ReadCanvasSize(cursor);
    mask_.Load(cursor);
    if (edited_.empty() && !names_.empty()) edited_ = names_.front();

    if (cursor->EnterChild("CurrentState")) {
        if (root_) {
            root_->RemoveAllChildren(true);
        } else {
            root_ = new qrContainer();
            root_->SetHeldFor(this);
            root_->SetSizeXY(static_cast<float>(canvasSize_[0]), static_cast<float>(canvasSize_[1]));
        }
        LoadStateObjects(cursor, root_, this);
        cursor->LeaveChild();
    } else {
        SetState(current_, false);
    }

    // Measured only now, since the objects must be loaded first. An extent of zero in either
    // direction leaves the size as read.
    if (automatic) {
        const qrVector2 extent = ContentExtent(root_->GetChildren());
        if (extent.x > 0.0f && extent.y > 0.0f) {
            const int size[2] = {TruncateToInt(extent.x), TruncateToInt(extent.y)};
            SetCanvasSize(size);
        }
    }
    CreateRenderSurface(canvasSize_);
    Invalidate();
    return true;
}

bool qrImageSet::Save(qrXML* cursor, int flags) {
    if (!SaveObjectPart(cursor, flags)) return false;
    cursor->WriteVector2("canvas-size",
                         qrVector2{static_cast<float>(canvasSize_[0]), static_cast<float>(canvasSize_[1])});
    if (!qrStateObject::Save(cursor)) return false;
    mask_.Save(cursor);
    // Only a saved game records the live objects, which may have moved on from the state's
    // definition; Load prefers them.
    if (flags == kSaveGame && root_) {
        cursor->AddChild("CurrentState");
        root_->SaveChildren(cursor, flags);
        cursor->LeaveChild();
    }
    return true;
}

void qrImageSet::ApplyState(qrXML* state, bool animate) {
    const qrStateTransition transition = GetTransition();
    if (animate && transition != kStateTransitionDefault && transition != kStateTransitionNone) {
        auto* copy = new qrContainerImage(nullptr, "Copy");
        copy->CreateRenderSurface(canvasSize_);
        copy->Invalidate();
        copy->SetSizeXY(size_.x, size_.y);
        // The copy takes over the old root with its objects, so root_ must be replaced before the
        // new state is loaded.
        copy->SetRootContainer(root_);
        copy->GetMask().CopyFrom(mask_);
        copy->SetMirror(mirror_);
        copy->SetFlip(flip_);
        root_ = new qrContainer();
        root_->SetHeldFor(this);
        root_->SetSizeXY(static_cast<float>(canvasSize_[0]), static_cast<float>(canvasSize_[1]));
        AddChild(copy);
        const float time = FadeTime(transition);
        copy->SetOpacity(1.0f);
        copy->AddModifier(new qrObjectModAlpha(1.0f, 0.0f, time), false, true);
        // Lasts as long as the alpha fade, so the copy goes when it has become transparent.
        copy->AddModifier(new qrObjectModDestroy(time), false, true);
    } else if (root_) {
        root_->RemoveAllChildren(true);
    }
    if (!root_) root_ = new qrContainer();
    // The objects are held in the root but have the set itself as parent.
    if (state) LoadStateObjects(state, root_, this);
}

void qrImageSet::BuildPropertySheet(qrPropertySheet* sheet) {
    if (!sheet) return;
    BuildNameProperty(sheet);
    qrStateObject::BuildPropertySheet(sheet);
    BuildColorProperties(sheet);
    BuildTransformProperties(sheet);
    BuildAppearanceProperties(sheet);
}
