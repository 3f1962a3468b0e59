// The story log and its saved form.
#include "story/vylStoryLog.h"

#include "core/qrXML.h"

// Paragraphs gather in a map from page uid to a list, each list in the order they were added.
// AddParagraph fills it, while Save and Load walk it through an XML cursor that ends on the
// element it came in on. Each change raises the revision, but AddParagraph alone notifies
// observers.
void vylStoryLog::AddParagraph(int pageUid, const std::string& name, const std::string& phrase) {
    pages_[pageUid].emplace_back(name, phrase);
    ++revision_;
    const vylStoryLogEntry entry(name, phrase);
    Notify(&qrObserver<vylStoryLog>::OnParagraphAdded, entry);
}

const vylStoryLog::Entries* vylStoryLog::FindPage(int pageUid) const {
    const auto it = pages_.find(pageUid);
    return it == pages_.end() ? nullptr : &it->second;
}

bool vylStoryLog::Save(qrXML* cursor) const {
    if (!cursor) return false;
    for (const auto& [uid, entries] : pages_) {
        cursor->AddChild("Page");
        cursor->WriteInt("uid", uid);
        for (const vylStoryLogEntry& entry : entries) {
            cursor->AddChild("Paragraph");
            cursor->WriteString("name", entry.GetName());
            cursor->WriteString("phrase", entry.GetPhrase());
            cursor->LeaveChild();
        }
        cursor->LeaveChild();
    }
    return true;
}

bool vylStoryLog::Load(qrXML* cursor) {
    if (!cursor) return false;
    Clear();
    if (!cursor->EnterChild("Page")) return true;
    do {
        // A Page without a uid fills list 0, and two Page elements with the same uid append to one
        // list.
        Entries& entries = pages_[cursor->ReadInt("uid", 0)];
        if (cursor->EnterChild("Paragraph")) {
            do {
                entries.emplace_back(cursor->ReadString("name", ""), cursor->ReadString("phrase", ""));
            } while (cursor->NextSibling("Paragraph"));
            cursor->LeaveChild();
        }
    } while (cursor->NextSibling("Page"));
    cursor->LeaveChild();
    // Clear has raised the revision once already, so a load that finds pages raises it by two.
    ++revision_;
    return true;
}
