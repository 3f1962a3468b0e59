/*
 * Tests what vylAction gives its subclasses, how the registry treats a key registered twice, and
 * how vylActLabel loads and finishes. PreviewAction stands in for a real action and logs each
 * preview call in order, so a test can compare the whole sequence. The static property callbacks
 * link the pieces: they take a property and its owner, tell observers such as Edits, and in the
 * preview variant also drive the owner's RevertPreview and ApplyPreview.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ScopedStoryServices.h"
#include "StoryActions.h"
#include "TestSupport.h"
#include "core/qrXML.h"
#include "scene/properties/qrProperty.h"
#include "scene/properties/qrPropertySheet.h"
#include "story/vylActLabel.h"
#include "story/vylActionRegistry.h"
#include "story/vylPropertyChangeNotifier.h"

namespace {

// Records previews; key "t-preview".
class PreviewAction : public vylAction {
public:
    static constexpr const char* kKey = "t-preview";
    static constexpr const char* kDisplayName = "Play BGM";
    static constexpr const char* kDescription = "Previews";
    void Execute() override {}
    bool ApplyPreview(bool editing) override {
        calls.push_back(editing ? "apply editing" : "apply");
        return true;
    }
    void RevertPreview() override { calls.push_back("revert"); }
    std::string GetKey() const override { return kKey; }
    std::string GetDescription() const override { return kDescription; }
    std::string GetDisplayName() const override { return kDisplayName; }
    std::vector<std::string> calls;
};

// Inherits kKey and hides only kDisplayName, so it registers under the same key with another name.
// GetDisplayName is not overridden and still returns "Play BGM".
class Twin : public PreviewAction {
public:
    static constexpr const char* kDisplayName = "Twin";
};

struct Edits : qrObserver<vylPropertyChangeNotifier> {
    void OnPropertyChanged(qrPropertyOwner* edited) override { owners.push_back(edited); }
    std::vector<qrPropertyOwner*> owners;
};

class ActionBase : public ::testing::Test {
protected:
    test::ScopedStoryServices services;
};

TEST_F(ActionBase, ALaterRegistrationKeepsTheFirstCreatorButTakesTheInfo) {
    vylActionRegistry* registry = StoryActions();
    const std::size_t keys = registry->GetKeys().size();
    const std::size_t objects = registry->GetCategories().at("Objects").size();
    // The last argument hides the key from its category: Audio stays at 6 after this call, while
    // the next one, passing false, adds one to Objects. The two calls together add a single key.
    registry->RegisterAction<PreviewAction>("Audio", qrColor(0xFFA3D9FBu), true);
    registry->RegisterAction<Twin>("Objects", qrColor(), false);

    std::unique_ptr<vylAction> hidden(registry->Create("t-preview"));
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(dynamic_cast<Twin*>(hidden.get()), nullptr);
    EXPECT_EQ(registry->GetCategories().at("Audio").size(), 6u);
    EXPECT_EQ(registry->GetCategories().at("Objects").size(), objects + 1);
    EXPECT_EQ(registry->GetCategories().at("Objects").back(), "t-preview");
    EXPECT_EQ(registry->GetKeys().size(), keys + 1);
    EXPECT_EQ(registry->FindInfo("t-preview")->displayName, "Twin");
    EXPECT_EQ(registry->FindInfo("nothing"), nullptr);
}

TEST_F(ActionBase, ErrorsNameTheActionAndTheBaseDoesNothingByItself) {
    test::LogCapture log;
    PreviewAction action;
    action.ReportError("Could not find asset");
    ASSERT_FALSE(log.messages.empty());
    EXPECT_EQ(log.messages.back().first, "Error: Action failed (Play BGM): Could not find asset");
    EXPECT_EQ(log.messages.back().second, 2);

    EXPECT_FALSE(action.IsBlocking());
    EXPECT_FALSE(action.IsDone());
    EXPECT_EQ(action.GetCaption(), "");
    qrXML xml("Action");
    EXPECT_TRUE(action.vylAction::Load(&xml));
    EXPECT_TRUE(action.Save(&xml));
    EXPECT_TRUE(action.SaveState(&xml));
    EXPECT_TRUE(action.LoadState(&xml));
    // None of the base methods writes anything, not even the type, so a caller that wants it in
    // the element has to write it.
    EXPECT_EQ(xml.ToString(), "<Action/>\n");

    qrPropertySheet sheet;
    action.BuildPropertySheet(&sheet);
    ASSERT_EQ(sheet.GetSections().size(), 1u);
    EXPECT_EQ(sheet.GetSections()[0].title, "[Action] Play BGM");
}

TEST_F(ActionBase, PropertyCallbacksAnnounceEditsAndRefreshPreviews) {
    Edits edits;
    // The notifier outlives this test but edits is a local, so it has to be removed before the
    // test returns. An ASSERT between the two calls could leave early and skip that.
    vylPropertyChangeNotifier::Instance()->AddObserver(&edits);
    PreviewAction action;
    qrPropertySheet sheet;
    qrProperty* title = sheet.AddTitle("t");

    vylAction::OnPropertyChanged(title, &action);
    vylAction::OnPropertyChangedPreview(title, &action);
    // Suppression stops the preview, not the announcement: three callbacks give three owners, but
    // only the second one reverts and reapplies.
    sheet.SetSuppressNotifications(true);
    vylAction::OnPropertyChangedPreview(title, &action);
    EXPECT_EQ(action.calls, (std::vector<std::string>{"revert", "apply editing"}));
    EXPECT_EQ(edits.owners.size(), 3u);
    EXPECT_EQ(edits.owners[0], static_cast<qrPropertyOwner*>(&action));
    vylPropertyChangeNotifier::Instance()->RemoveObserver(&edits);
}

TEST_F(ActionBase, LabelsKeepTheirNameAndFinishAtOnce) {
    qrXML xml;
    ASSERT_TRUE(xml.Parse("<Action type=\"label\" name=\"Chapter end\"/>"));
    vylActLabel label;
    ASSERT_TRUE(label.Load(&xml));
    EXPECT_EQ(label.GetName(), "Chapter end");
    EXPECT_EQ(label.GetCaption(), "Chapter end");
    EXPECT_FALSE(label.IsBlocking());
    label.Execute();
    EXPECT_TRUE(label.IsDone());
    qrXML saved("Action");
    ASSERT_TRUE(label.Save(&saved));
    EXPECT_EQ(saved.ReadString("name", "?"), "Chapter end");
    EXPECT_FALSE(label.Load(nullptr));

    qrXML unnamed;
    ASSERT_TRUE(unnamed.Parse("<Action type=\"label\"/>"));
    // Loads into the same label on purpose: a missing name must clear "Chapter end", not leave it
    // standing.
    ASSERT_TRUE(label.Load(&unnamed));
    EXPECT_EQ(label.GetName(), "");
}

} // namespace
