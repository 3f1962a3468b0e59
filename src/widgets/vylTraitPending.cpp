// Traits kept but not run.
#include "widgets/vylTraitPending.h"

#include <set>

#include "core/qrDebug.h"
#include "core/qrXML.h"

// Holds a private copy of the element from Load to Save, so its content passes through without
// being interpreted.
vylTraitPending::vylTraitPending() = default;

vylTraitPending::~vylTraitPending() = default;

bool vylTraitPending::Load(qrXML* cursor) {
    if (!cursor) return false;
    element_ = std::make_unique<qrXML>(*cursor);
    // Shared by all pending traits, so insert reports a new key once and later loads of that key
    // stay silent.
    static std::set<std::string> reported;
    if (reported.insert(GetTypeKey()).second)
        qrDebug::Instance()->Warning(
            "The trait \"%s\" cannot run in this version of the player yet; it is kept "
            "unchanged",
            GetTypeKey().c_str());
    return true;
}

bool vylTraitPending::Save(qrXML* cursor, int) {
    if (!cursor) return false;
    if (element_) cursor->CopyContent(*element_);
    return true;
}
