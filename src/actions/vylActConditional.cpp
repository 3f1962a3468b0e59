// Branches on game variables.
#include "actions/vylActConditional.h"

#include <memory>

#include "actions/vylPropCondition.h"
#include "core/qrXML.h"
#include "scene/properties/qrPropertySheet.h"

namespace {

// Runs one of two nested action events depending on a condition tree. The tree and both events are
// read from and written to the same XML cursor, conditions first. LoadEvent and SaveEvent step
// into a child element and leave it again, so the cursor is back on the action's element for the
// next part. An absent element leaves its event unchanged.
void LoadEvent(qrXML* cursor, const char* element, vylActionEvent& event) {
    if (!cursor->EnterChild(element)) return;
    event.Load(cursor);
    cursor->LeaveChild();
}

void SaveEvent(qrXML* cursor, const char* element, const vylActionEvent& event) {
    if (!cursor->AddChild(element)) return;
    event.Save(cursor);
    cursor->LeaveChild();
}

} // namespace

bool vylActConditional::Load(qrXML* cursor) {
    // Failed conditions stop the load before either event is read.
    if (!cursor || !condition_.Load(cursor)) return false;
    LoadEvent(cursor, "Event", trueEvent_);
    LoadEvent(cursor, "Else", falseEvent_);
    return true;
}

bool vylActConditional::Save(qrXML* cursor) {
    if (!cursor || !condition_.Save(cursor)) return false;
    SaveEvent(cursor, "Event", trueEvent_);
    SaveEvent(cursor, "Else", falseEvent_);
    return true;
}

void vylActConditional::Execute() {
    // The event runs from a copy of itself and may leave the page, which deletes this action:
    // nothing of it is touched afterwards.
    if (condition_.EvaluateTree())
        trueEvent_.Execute();
    else
        falseEvent_.Execute();
}

std::string vylActConditional::GetCaption() const {
    // Just the first condition is spelled out; with two or more, " ..." stands for the rest.
    const vylCondition::Children& children = condition_.GetChildren();
    std::string caption = "If ";
    if (children.empty())
        caption += "(No condition set)\n";
    else
        caption += children.front()->Describe() + (children.size() == 1 ? "\n" : " ...\n");
    caption += "True -> " + trueEvent_.Describe() + "\n";
    caption += "False -> " + falseEvent_.Describe();
    return caption;
}

void vylActConditional::CollectAssets(qrAssetDependencies& dependencies) {
    // Which branch will run is not known beforehand, so the assets of both are gathered.
    trueEvent_.CollectAssets(&dependencies);
    falseEvent_.CollectAssets(&dependencies);
}

void vylActConditional::BuildPropertySheet(qrPropertySheet* sheet) {
    vylAction::BuildPropertySheet(sheet);
    if (!sheet) return;
    // The property gets the address of the member, so the tree must live as long as the sheet uses
    // it.
    sheet->AddProperty(std::make_unique<vylPropCondition>("Condition", &condition_));
    sheet->AddTitle("When true");
    trueEvent_.BuildPropertySheet(sheet);
    sheet->AddTitle("When false");
    falseEvent_.BuildPropertySheet(sheet);
}
