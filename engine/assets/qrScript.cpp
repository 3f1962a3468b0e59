// Script sources from definitions and files.
#include "assets/qrScript.h"

#include <cstdint>
#include <vector>

#include "core/ContentFile.h"
#include "core/ContentPath.h"
#include "core/qrDebug.h"
#include "core/qrXML.h"

// Whether "source" is present, not what it holds, picks the branch, so an empty "source" does not
// fall back to the inline text. loaded_ takes the result of this call alone.
bool qrScript::Load(qrXML* cursor) {
    if (!cursor) return false;
    name_ = cursor->ReadString("name", "");
    bool ok = false;
    if (cursor->HasAttribute("source")) {
        source_ = cursor->ReadString("source", "");
        ok = LoadSource(source_);
    } else {
        text_ = cursor->GetText();
        ok = !text_.empty();
    }
    loaded_ = ok;
    return ok;
}

bool qrScript::LoadSource(const std::string& path) {
    std::string resolved;
    if (!ResolveContentFile(path, resolved)) {
        // An empty path fails quietly; only a refused path that names something is logged.
        if (!path.empty())
            qrDebug::Instance()->Warning("Refused script path outside the content folder: %s", path.c_str());
        return false;
    }
    std::vector<std::uint8_t> bytes;
    std::string why;
    if (!ReadContentFile(resolved, bytes, why)) {
        qrDebug::Instance()->Warning("Script %s: %s", path.c_str(), why.c_str());
        return false;
    }
    // The text is replaced only once the whole file has been read, so a failed load leaves the
    // earlier text in place.
    text_.assign(bytes.begin(), bytes.end());
    return true;
}

bool qrScript::Save(qrXML* cursor) {
    if (!cursor) return false;
    cursor->WriteString("name", name_);
    cursor->WriteString("source", source_);
    return true;
}
