// Sets: state switching with the cross-fade copy, drawing, upkeep and XML.
#include "scene/objects/qrGroupSet.h"

#include "core/qrXML.h"
#include "scene/modifiers/qrObjectModAlpha.h"
#include "scene/modifiers/qrObjectModDestroy.h"
#include "scene/objects/qrContainer.h"
#include "scene/objects/qrContainerImage.h"
#include "scene/objects/qrImageSet.h"
#include "scene/properties/qrPropertySheet.h"

// Shows one named state at a time from a container that the set owns apart from its own child
// list. ApplyState either refills that container or gives it to a fading copy and starts a new
// one. Since the container stands apart, drawing, updates, resizing, device resets and deletion
// are passed to it explicitly. The ownChildren_ flag chooses which of the two lists GetChildren
// returns.
qrGroupSet::qrGroupSet(qrObject* parent, std::string name) : qrActiveContainer(parent, std::move(name)) {
    currentState_ = NewStateContainer();
}

qrGroupSet::~qrGroupSet() {
    // The canvas can be linked to the current state's objects through MoveChildrenToCanvas, so it
    // is released before they are deleted.
    ReleaseCanvas(true);
    delete currentState_;
    currentState_ = nullptr;
}

qrContainer* qrGroupSet::NewStateContainer() {
    auto* container = new qrContainer();
    container->SetSizeXY(size_.x, size_.y);
    container->SetParent(this);
    return container;
}

// ---------------------------------------------------------------- children

const std::vector<qrObject*>& qrGroupSet::GetChildren() const {
    // Without a state container the own list answers, as while the constructor is still making the
    // first one.
    return currentState_ && !ownChildren_ ? currentState_->GetChildren() : children_;
}

// ---------------------------------------------------------------- states

void qrGroupSet::ApplyState(qrXML* state, bool animate) {
    ReleaseCanvas(false);
    const qrStateTransition transition = GetTransition();
    // Without animation, or with the default or no transition, the old objects are simply removed
    // and the same container is used again.
    if (animate && transition != kStateTransitionDefault && transition != kStateTransitionNone) {
        // The copy follows the scale it is shown at, as the set's own canvas does.
        auto* copy = new qrContainerImage(this, "Copy");
        copy->SetSizeXY(size_.x, size_.y);
        copy->FitToScale(GetWorldScale());
        copy->Invalidate();
        // The copy takes over the old state's container, so currentState_ must get a new one
        // before the next state is loaded; otherwise the new objects would join the fading ones.
        copy->SetRootContainer(currentState_);
        copy->SetColor(color_);
        currentState_ = NewStateContainer();
        AddChild(copy);
        const float time = qrImageSet::FadeTime(transition);
        copy->SetOpacity(GetOpacity());
        // The fade starts at the set's present opacity, for example from 0.8 to 0, so the switch
        // does not begin with a jump. The destroy modifier gets the same time, so the copy goes
        // away once it is invisible.
        copy->AddModifier(new qrObjectModAlpha(GetOpacity(), 0.0f, time), false, true);
        copy->AddModifier(new qrObjectModDestroy(time), false, true);
    } else {
        currentState_->RemoveAllChildren(true);
    }
    // A null state leaves the container empty.
    if (state) LoadStateObjects(state, currentState_, currentState_);
}

// ---------------------------------------------------------------- drawing and upkeep

void qrGroupSet::DrawSelf() {
    currentState_->Render();
    RenderChildren();
}

void qrGroupSet::MoveChildrenToCanvas(qrContainerImage* canvas) {
    if (!canvas || !canvas->GetRoot()) return;
    // Reads the state container directly, so the result does not depend on ownChildren_.
    for (qrObject* object : currentState_->GetChildren())
        canvas->GetRoot()->LinkChild(object);
}

void qrGroupSet::Update(float dt) {
    qrActiveContainer::Update(dt);
    currentState_->Update(dt);
}

void qrGroupSet::OnResized(const qrVector2& size) {
    qrActiveContainer::OnResized(size);
    // A new container copies the set's size once, in NewStateContainer; later changes reach it
    // only here.
    if (currentState_) currentState_->SetSizeXY(size.x, size.y);
}

void qrGroupSet::RecreateDeviceResources() {
    currentState_->OnDeviceReset();
    qrActiveContainer::RecreateDeviceResources();
}

// ---------------------------------------------------------------- XML and sheet

bool qrGroupSet::Load(qrXML* cursor) {
    if (!cursor) return false;
    ReleaseCanvas(true);
    dynamic_ = cursor->ReadBool("dynamic", true);
    ownChildren_ = true;
    const bool loaded = qrFlipable::Load(cursor);
    // Reset before the result is tested, so a failed load does not leave child queries on the own
    // list.
    ownChildren_ = false;
    if (!loaded || !qrStateObject::Load(cursor, false)) return false;

    // Counts only when no size was given. Clearing sizeUnset_ afterwards also keeps the
    // content-based sizing below from replacing it.
    if (cursor->HasAttribute("canvas-size") && sizeUnset_) {
        sizeDimension_ = cursor->ReadDimension("canvas-size", qrVector4{});
        relativeSize_ = cursor->IsPercent("canvas-size");
        qrVector2 size;
        sizeDimension_.Resolve(size, ReferenceSize());
        SetSizeXY(size.x, size.y);
        sizeUnset_ = false;
    }

    // A saved game brings the live objects of the state, which replace the present ones. Otherwise
    // the state is built from its definition, without a fade.
    if (cursor->EnterChild("CurrentState")) {
        currentState_->RemoveAllChildren(true);
        LoadStateObjects(cursor, currentState_, currentState_);
        cursor->LeaveChild();
    } else {
        SetState(current_, false);
    }

    // Measured last because the content must be loaded first; an empty state has no extent and
    // leaves the size alone.
    if (sizeUnset_) {
        const qrVector2 extent = qrContainerImage::ContentExtent(currentState_->GetChildren());
        if (extent.x > 0.0f && extent.y > 0.0f) SetSizeXY(extent.x, extent.y);
    }
    return true;
}

bool qrGroupSet::Save(qrXML* cursor, int flags) {
    if (!cursor) return false;
    ownChildren_ = true;
    qrActiveContainer::Save(cursor, flags);
    ownChildren_ = false;
    if (!qrStateObject::Save(cursor)) return false;
    // The state's objects are written only for a saved game. Other saves leave them out, since
    // Load rebuilds them through SetState.
    if (flags == kSaveGame) {
        cursor->AddChild("CurrentState");
        currentState_->SaveChildren(cursor, flags);
        cursor->LeaveChild();
    }
    return true;
}

void qrGroupSet::BuildPropertySheet(qrPropertySheet* sheet) {
    if (!sheet) return;
    BuildNameProperty(sheet);
    qrStateObject::BuildPropertySheet(sheet);
    if (dynamic_) BuildColorProperties(sheet);
    BuildFlipProperties(sheet);
    BuildTransformProperties(sheet);
    BuildAppearanceProperties(sheet);
}
