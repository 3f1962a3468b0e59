// What the host does with a content archive's index, for the tests and benchmarks that read one
// through the content loader: the project and the story's structure read into the application,
// its resources registered, and the first page made current (the host's own receiver also
// builds the scripts).
#pragma once

#include "app/vylApplication.h"
#include "archive/vylContentReceiver.h"
#include "core/qrXML.h"
#include "story/vylChapter.h"
#include "story/vylProjectManager.h"
#include "story/vylStoryManager.h"

class StoryReceiver : public vylContentReceiver {
public:
    explicit StoryReceiver(vylApplication& application) : application_(application) {}
    void ClearContent() override {}
    void ReadProject(qrXML& root) override {
        vylProjectManager::Instance()->Load(&root);
        if (!root.EnterChild("Story")) return;
        application_.GetStoryManager().ReadStructure(&root);
        root.LeaveChild();
    }
    void ReadResources(qrXML& resources) override { application_.RegisterResources(&resources); }
    void FinishContent(qrXML&) override {
        vylStoryManager& story = application_.GetStoryManager();
        if (vylChapter* chapter = story.GetChapter(0)) story.SetCurrentPage(chapter->GetPage(0), 0);
    }

private:
    vylApplication& application_;
};
