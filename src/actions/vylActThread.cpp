// Threads of a page.
#include "actions/vylActThread.h"

#include "scene/properties/qrPropStringEnum.h"
#include "scene/properties/qrPropertySheet.h"
#include "story/vylActionSerializer.h"
#include "story/vylPage.h"
#include "story/vylPageThread.h"
#include "story/vylStoryManager.h"
#include "story/vylStoryPlayer.h"

// Starts another thread of the current page by name. Only the name is stored, and Execute looks it
// up on the page each time before handing the thread to the story player, so thread_ must match a
// thread of whichever page is current then. The property sheet offers the names found on the
// current page.
void vylActThread::Sync(vylActionSerializer& s) {
    s.Sync("thread", thread_, "");
}

void vylActThread::Execute() {
    const vylStoryManager* story = vylStoryManager::Current();
    const vylPage* page = story ? story->GetCurrentPage() : nullptr;
    // Without a current page there is nowhere to search, and the action ends silently; a page that
    // lacks the named thread is reported as an error.
    if (!page) return;
    vylPageThread* thread = page->FindThread(thread_);
    if (!thread) {
        ReportError("Thread not found");
        return;
    }
    // Whether it plays (a thread without actions does not) changes nothing here.
    if (vylStoryPlayer* player = vylStoryPlayer::Current()) player->PlayThread(thread);
}

std::string vylActThread::GetCaption() const {
    if (thread_.empty()) return "Play thread ...";
    return "Play thread #ICON:Thread##LINE[" + thread_ + "]#END";
}

void vylActThread::BuildPropertySheet(qrPropertySheet* sheet) {
    vylAction::BuildPropertySheet(sheet);
    const vylStoryManager* story = vylStoryManager::Current();
    const vylPage* page = story ? story->GetCurrentPage() : nullptr;
    // The base rows are already in place at this point, so without a current page the sheet merely
    // lacks the thread list.
    if (!sheet || !page) return;
    qrPropStringEnum* thread = sheet->AddStringEnum("Thread", &thread_, &vylAction::OnPropertyChanged, this);
    for (const auto& each : page->GetThreads())
        thread->AddChoice(each->GetName());
}
