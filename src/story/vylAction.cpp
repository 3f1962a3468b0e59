// What every story action shares.
#include "story/vylAction.h"

#include "core/qrDebug.h"
#include "scene/properties/qrProperty.h"
#include "scene/properties/qrPropertySheet.h"
#include "story/vylActionSerializer.h"
#include "story/vylPropertyChangeNotifier.h"

// Supplies the defaults actions inherit: Load and Save run the same virtual Sync walk in opposite
// modes, while the run-time and preview hooks do nothing until overridden. The static sheet
// callbacks recover the action from their user pointer, and the refresh and preview variants also
// end by notifying the property-change notifier.
void vylAction::BuildPropertySheet(qrPropertySheet* sheet) {
    if (sheet) sheet->AddTitle("[Action] " + GetDisplayName());
}

bool vylAction::Load(qrXML* cursor) {
    if (!cursor) return false;
    vylActionSerializer reader(*cursor, vylActionSerializer::kLoading);
    Sync(reader);
    return true;
}

bool vylAction::Save(qrXML* cursor) {
    if (!cursor) return false;
    vylActionSerializer writer(*cursor, vylActionSerializer::kSaving);
    Sync(writer);
    return true;
}

void vylAction::Sync(vylActionSerializer&) {}

bool vylAction::LoadState(qrXML*) {
    // Having no run state counts as success.
    return true;
}

bool vylAction::SaveState(qrXML*) {
    return true;
}

void vylAction::Update(float) {}

void vylAction::Skip() {}

void vylAction::Resume() {}

bool vylAction::ApplyPreview(bool) {
    return false;
}

void vylAction::RevertPreview() {}

std::string vylAction::GetCaption() const {
    return std::string();
}

void vylAction::CollectAssets(qrAssetDependencies&) {}

void vylAction::ReportError(const std::string& message) const {
    qrDebug::Instance()->Error("Error: Action failed (%s): %s", GetDisplayName().c_str(), message.c_str());
}

void vylAction::NotifyPropertyChanged() {
    vylPropertyChangeNotifier::Instance()->Notify(&qrObserver<vylPropertyChangeNotifier>::OnPropertyChanged,
                                                  static_cast<qrPropertyOwner*>(this));
}

void vylAction::OnPropertyChanged(qrProperty*, void* user) {
    // The cast is unchecked, so whoever registers the callback must pass a pointer that is valid
    // as a vylAction.
    if (user) static_cast<vylAction*>(user)->NotifyPropertyChanged();
}

void vylAction::OnPropertyChangedRefresh(qrProperty* property, void* user) {
    if (property && property->GetSheet()) property->GetSheet()->NotifyChanged();
    OnPropertyChanged(property, user);
}

void vylAction::OnPropertyChangedPreview(qrProperty* property, void* user) {
    auto* action = static_cast<vylAction*>(user);
    if (!action) return;
    if (!property || property->ShouldNotify()) {
        // The old preview is undone first, so the new one does not build on its changes.
        action->RevertPreview();
        action->ApplyPreview(true);
    }
    // Runs even when the preview was skipped, so edits on a muted sheet are still reported.
    action->NotifyPropertyChanged();
}
