// Layers shown or hidden by a page; a faded change is the alpha modifier's work on the
// layer's container.
#include "actions/vylActShowHideLayer.h"

#include <memory>

#include "scene/modifiers/qrObjectModAlpha.h"
#include "scene/properties/qrPropEnum.h"
#include "scene/properties/qrProperty.h"
#include "scene/properties/qrPropertySheet.h"
#include "scene/qrObject.h"
#include "story/editing/vylPropDynamicLayerProvider.h"
#include "story/vylActionSerializer.h"
#include "story/vylPropDynamic.h"
#include "story/vylScene.h"
#include "story/vylSceneLayer.h"
#include "story/vylStoryManager.h"

namespace {

// Null both without a story manager and without a current scene, so callers need a single check.
vylScene* CurrentScene() {
    const vylStoryManager* story = vylStoryManager::Current();
    return story ? story->GetCurrentScene() : nullptr;
}

} // namespace

// The half second matters only once fade_ is set: Execute ignores time_ otherwise, and the
// property sheet does not offer it.
vylActShowHideLayer::vylActShowHideLayer() : vylActionTexts(1) {
    SetWait(true, false);
    time_ = 0.5f;
}

void vylActShowHideLayer::Sync(vylActionSerializer& s) {
    vylWaitAction::Sync(s);
    s.Sync("layer", layer_, "");
    s.Sync("show", show_, false);
    s.Sync("fade", fade_, false, fade_);
    // The copies for the property sheet are refreshed only on loading; when saving, layer_ and
    // show_ are the source and nothing has changed.
    if (!s.IsLoading()) return;
    editedLayer_ = layer_;
    visibility_ = show_ ? 1 : 0;
}

// The layer is looked up by name on every call and no pointer is kept, so the result follows the
// current scene and the current layer_.
qrObject* vylActShowHideLayer::FindContainer() const {
    const vylScene* scene = CurrentScene();
    const vylSceneLayer* layer = scene && !layer_.empty() ? scene->GetLayer(layer_) : nullptr;
    return layer ? layer->GetRoot() : nullptr;
}

void vylActShowHideLayer::Execute() {
    if (!CurrentScene() || layer_.empty()) return;
    qrObject* container = FindContainer();
    if (!container) {
        ReportError("Layer not found");
        StartTimer();
        return;
    }
    // A fade needs a positive time; with 0 or less the change is made at once, even when fade_ is
    // set.
    if (fade_ && time_ > 0.0f) {
        // A layer hidden at once keeps its opacity: faded in from there it would only pop up.
        const float start = show_ && !container->IsVisible() ? 0.0f : container->GetOpacity();
        // A visible layer starts from its present opacity, so an interrupted fade continues
        // smoothly: at 0.4, showing runs from 0.4 to 1 and hiding from 0.4 to 0. A hidden layer at
        // opacity 1 is shown from 0 to 1.
        container->AddModifier(new qrObjectModAlpha(start, show_ ? 1.0f : 0.0f, time_), false, true);
        StartTimer();
        return;
    }
    // A faded hide ends at opacity 0: shown again at once, the layer must be opaque, or it
    // would stay invisible for good.
    container->SetVisible(show_);
    if (show_) container->SetOpacity(1.0f);
    // An instant change finishes here without the timer, so a leftover time_ of 0.5 causes no
    // delay.
    SetDone(true);
}

// Only the visible flag is previewed and saved; opacity is left alone, so a fade is not played.
// With a scene but no matching layer the preview still counts as applied, and previewVisible_
// stays true.
bool vylActShowHideLayer::ApplyPreview(bool) {
    if (!CurrentScene()) return false;
    previewVisible_ = true;
    previewing_ = true;
    if (qrObject* container = FindContainer()) {
        previewVisible_ = container->IsVisible();
        container->SetVisible(show_);
    }
    return true;
}

void vylActShowHideLayer::RevertPreview() {
    if (!previewing_) return;
    previewing_ = false;
    if (qrObject* container = FindContainer()) container->SetVisible(previewVisible_);
}

std::string vylActShowHideLayer::GetCaption() const {
    const std::string verb = show_ ? "Show " : "Hide ";
    if (layer_.empty()) return verb + "layer ...";
    return verb + "#ICON:Layer##LINE[" + layer_ + "]#END";
}

void vylActShowHideLayer::BuildPropertySheet(qrPropertySheet* sheet) {
    vylAction::BuildPropertySheet(sheet);
    if (!sheet) return;
    // The sheet edits a copy, so that layer_ still names the previewed layer when OnLayerChanged
    // has to restore it.
    editedLayer_ = layer_;
    vylPropDynamic::AddTo(sheet, "Layer", &editedLayer_, std::make_unique<vylPropDynamicLayerProvider>(),
                          &vylActShowHideLayer::OnLayerChanged, this);
    visibility_ = show_ ? 1 : 0;
    qrPropEnum* visibility =
        sheet->AddEnum("Visibility", &visibility_, &vylActShowHideLayer::OnVisibilityChanged, this);
    visibility->AddChoice("Hide");
    visibility->AddChoice("Show");
    sheet->AddBool("Fade", &fade_, &vylAction::OnPropertyChangedRefresh, this);
    // The timing rows depend on fade_, which is why the Fade property uses the refreshing
    // callback.
    if (fade_) AddTimingProperties(sheet);
}

void vylActShowHideLayer::OnLayerChanged(qrProperty* property, void* user) {
    auto* action = static_cast<vylActShowHideLayer*>(user);
    if (!action || (property && !property->ShouldNotify())) return;
    // The order matters, as FindContainer reads layer_: first the old layer gets its visibility
    // back, then the name changes, then the new layer is previewed. With the name changed first,
    // the old layer's saved flag would be put on the new layer.
    action->RevertPreview();
    action->layer_ = action->editedLayer_;
    action->ApplyPreview(true);
    action->NotifyPropertyChanged();
}

void vylActShowHideLayer::OnVisibilityChanged(qrProperty*, void* user) {
    auto* action = static_cast<vylActShowHideLayer*>(user);
    if (!action) return;
    action->show_ = action->visibility_ == 1;
    // Reverting first brings back the layer's own flag, so that ApplyPreview saves that one and
    // not the flag set by the previous preview.
    action->RevertPreview();
    action->ApplyPreview(true);
    action->NotifyPropertyChanged();
}
