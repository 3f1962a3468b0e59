// Page threads.
#include "story/vylPageThread.h"

#include "core/StringUtils.h"
#include "core/qrXML.h"

vylPageThread::vylPageThread(vylPage* owner)
    : page_(owner), uid_(static_cast<std::int32_t>(RandomUInt32())) {}

bool vylPageThread::Load(qrXML* cursor) {
    if (!cursor) return false;
    name_ = cursor->ReadString("name", "");
    // An element without a uid keeps the random one drawn at construction. Save writes whichever
    // uid the thread holds, so a saved thread has the same one after its next load.
    if (cursor->HasAttribute("uid")) uid_ = cursor->ReadInt("uid", 0);
    return vylActionList::Load(cursor);
}

bool vylPageThread::Save(qrXML* cursor) const {
    if (!cursor) return false;
    cursor->WriteString("name", name_);
    cursor->WriteInt("uid", uid_);
    return vylActionList::Save(cursor);
}
