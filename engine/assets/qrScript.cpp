// Script sources from definitions and files.
#include "assets/qrScript.h"

#include <cstdio>
#include <memory>

#include "core/ContentPath.h"
#include "core/qrDebug.h"
#include "core/qrXML.h"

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
    if (!ResolveContentPath(path, resolved)) {
        if (!path.empty())
            qrDebug::Instance()->Warning("Refused script path outside the content folder: %s", path.c_str());
        return false;
    }
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(resolved.c_str(), "rb"),
                                                               &std::fclose);
    if (!file) return false;
    if (std::fseek(file.get(), 0, SEEK_END) != 0) return false;
    const long length = std::ftell(file.get());
    if (length < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) return false;
    std::string text(static_cast<std::size_t>(length), '\0');
    if (length > 0 && std::fread(text.data(), 1, text.size(), file.get()) != text.size()) return false;
    text_.swap(text);
    return true;
}

bool qrScript::Save(qrXML* cursor) {
    if (!cursor) return false;
    cursor->WriteString("name", name_);
    cursor->WriteString("source", source_);
    return true;
}
