// Jumps to pages.
#include "actions/vylActGoto.h"

#include <iterator>
#include <list>

#include "scene/properties/qrPropEnum.h"
#include "scene/properties/qrPropertySheet.h"
#include "story/vylActionSerializer.h"
#include "story/vylChapter.h"
#include "story/vylPage.h"
#include "story/vylStoryManager.h"
#include "story/vylStoryPlayer.h"

namespace {

// Moves the story to a chosen page, or to one given by a relative code such as the next page. The
// destination number is what Execute resolves and hands to the player; the text beside it serves
// only the caption. In the editor a choice index stands for the destination, and OnPageChosen
// turns it back into a number and a label. PageLabel builds that label as "chapter, page", with an
// empty chapter name when the page has none.
std::string PageLabel(vylPage* page) {
    const vylChapter* chapter = page->GetChapter();
    return (chapter ? chapter->GetName() : std::string()) + ", " + page->GetName();
}

} // namespace

void vylActGoto::Sync(vylActionSerializer& s) {
    s.Sync("page-uid", destination_, 0);
    s.Sync("page-name", destinationText_, "");
    // The codes 1 and 2 equal their choice indexes. A page's uid does not, and BuildPropertySheet
    // replaces it with the page's place in the list.
    if (s.IsLoading()) choice_ = destination_;
}

void vylActGoto::Execute() {
    const vylStoryManager* story = vylStoryManager::Current();
    vylPage* page = story ? story->ResolveDestination(destination_) : nullptr;
    vylStoryPlayer* player = vylStoryPlayer::Current();
    if (!page || !player) {
        ReportError("Invalid destination");
        return;
    }
    player->GotoPage(page, true);
}

std::string vylActGoto::GetCaption() const {
    if (destinationText_.empty()) return "Go to page ...";
    const char* icon = destination_ == vylStoryManager::kNextChapter ? "Chapter" : "Page";
    return std::string("Go to #ICON:") + icon + "##LINE[" + destinationText_ + "]#END";
}

void vylActGoto::BuildPropertySheet(qrPropertySheet* sheet) {
    vylAction::BuildPropertySheet(sheet);
    if (!sheet) return;
    std::list<vylPage*> pages;
    if (const vylStoryManager* story = vylStoryManager::Current()) story->CollectPages(pages);
    // Indexes 0 to 2 belong to the fixed choices below, so the first page gets 3.
    std::int32_t index = 3;
    for (vylPage* page : pages) {
        if (page->GetUID() == destination_) choice_ = index;
        ++index;
    }
    qrPropEnum* choice = sheet->AddEnum("Page", &choice_, &vylActGoto::OnPageChosen, this);
    for (const char* fixed : {"(Not set)", "Next page", "Next chapter"})
        choice->AddChoice(fixed);
    for (vylPage* page : pages)
        choice->AddChoice(PageLabel(page));
}

void vylActGoto::OnPageChosen(qrProperty*, void* user) {
    auto* action = static_cast<vylActGoto*>(user);
    if (!action) return;
    const std::int32_t choice = action->choice_;
    if (choice == 0) {
        action->destination_ = 0;
        action->destinationText_.clear();
    } else if (choice == 1) {
        action->destination_ = vylStoryManager::kNextPage;
        action->destinationText_ = "Next page";
    } else if (choice == 2) {
        action->destination_ = vylStoryManager::kNextChapter;
        action->destinationText_ = "Next chapter";
    } else if (choice >= 3) {
        // Pages are collected again because the sheet's list was not kept; the index is only right
        // while the order is the same as when the sheet was built.
        std::list<vylPage*> pages;
        if (const vylStoryManager* story = vylStoryManager::Current()) story->CollectPages(pages);
        // Choice 5 means the third page, at position 2, and needs at least three pages. An index
        // past the end leaves the old destination in place.
        if (static_cast<std::size_t>(choice - 3) < pages.size()) {
            vylPage* page = *std::next(pages.begin(), choice - 3);
            action->destination_ = page->GetUID();
            action->destinationText_ = PageLabel(page);
        }
    }
    action->NotifyPropertyChanged();
}
