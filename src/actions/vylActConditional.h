// The action "if": tests a condition tree on the game variables and runs one of two action
// events, "Event" when every condition holds and "Else" otherwise (also when there is none).
// It never blocks; an event that moves the story (a page, a label) takes effect at once.
#pragma once

#include <string>

#include "story/vylActionEvent.h"
#include "story/vylActionTexts.h"
#include "story/vylNullCondition.h"

class vylActConditional : public vylActionTexts<vylActConditional> {
public:
    static constexpr const char* kKey = "if";
    static constexpr const char* kDisplayName = "Branch";
    static constexpr const char* kDescription = "Conditional branch (if/else)";

    void BuildPropertySheet(qrPropertySheet* sheet) override;
    // The "Condition" children, then the "Event" and "Else" children when present. False when
    // the conditions cannot be read.
    bool Load(qrXML* cursor) override;
    // The conditions, then "Event" and "Else", always.
    bool Save(qrXML* cursor) override;
    void Execute() override;
    std::string GetCaption() const override;
    void CollectAssets(qrAssetDependencies& dependencies) override;

    const vylCondition& GetCondition() const { return condition_; }
    const vylActionEvent& GetTrueEvent() const { return trueEvent_; }
    const vylActionEvent& GetFalseEvent() const { return falseEvent_; }

private:
    // A null root: the branch holds when every child does, never without children.
    vylNullCondition condition_;
    vylActionEvent trueEvent_;
    vylActionEvent falseEvent_;
};
