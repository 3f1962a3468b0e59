// Content archive index: opening, the index parse and the asset maps.
#include "archive/vylArchive.h"

#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>

#include "archive/vylArchiveFile.h"
#include "archive/vylResourceArchiveFile.h"
#include "archive/vylZipReader.h"
#include "assets/qrAssetTypeRegistry.h"
#include "core/TrackedAlloc.h"
#include "core/qrDebug.h"

namespace {

constexpr const char* kIndexTag = "Shared/src/vylArchive";

// Archives opened so far in the program's run: each opening's assets are told apart from
// another's, even of the same file.
std::atomic<std::uint64_t> g_openings{0};

// A refused entry does not stop the archive from opening. It is merely absent from the entry map,
// so an asset that points at it can be opened but fails when its bytes are read.
void LogRefusedNames(const vylZipReader& zip, const std::string& archive) {
    for (const std::string& name : zip.GetRefusedNames())
        qrDebug::Instance()->Warning("%s: entry '%s' refused (unsafe name)", archive.c_str(), name.c_str());
}

} // namespace

vylArchive::vylArchive() = default;
vylArchive::~vylArchive() = default;

bool vylArchive::OpenFile(const std::string& path, const std::string& entry) {
    // Set before the first early return, so a path or zip that fails here reports kUnreadable;
    // ReadIndex replaces it with the final result.
    failure_ = Failure::kUnreadable;
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error)) return false;
    const std::filesystem::path full = std::filesystem::absolute(path, error);
    // An absolute path still names the same file after a change of working folder. With working
    // folder /games, "mods/../a.zip" becomes "/games/a.zip"; if the conversion fails, the path
    // stays as given.
    path_ = error ? path : full.lexically_normal().string();
    givenPath_ = path;
    fromResource_ = false;
    resource_ = nullptr;

    std::string why;
    std::unique_ptr<vylZipReader> zip = vylZipReader::OpenFile(path_, vylZipReader::NameRule::kExact, why);
    if (!zip) {
        qrDebug::Instance()->Warning("%s: %s", path_.c_str(), why.c_str());
        return false;
    }
    LogRefusedNames(*zip, path_);
    // The reader becomes shared here: each asset made by MakeAsset holds a reference, so its bytes
    // stay readable after this archive object is gone.
    zip_ = std::move(zip);
    opening_ = ++g_openings;
    if (!ReadIndex(entry)) return false;
    ReadResources();
    return true;
}

bool vylArchive::OpenResource(HRSRC resource, const std::string& entry) {
    failure_ = Failure::kUnreadable;
    if (!resource) return false;
    path_.clear();
    givenPath_.clear();
    fromResource_ = true;
    resource_ = resource;

    // The zip reader works on these bytes in place, so they must stay mapped for as long as the
    // reader, or an asset sharing it, lives.
    const void* bytes = LockResource(LoadResource(nullptr, resource));
    const DWORD size = SizeofResource(nullptr, resource);
    if (!bytes) return false;
    std::string why;
    std::unique_ptr<vylZipReader> zip =
        vylZipReader::OpenMemory(bytes, size, vylZipReader::NameRule::kIgnoreCase, why);
    if (!zip) {
        qrDebug::Instance()->Warning("Embedded content: %s", why.c_str());
        return false;
    }
    LogRefusedNames(*zip, "Embedded content");
    zip_ = std::move(zip);
    opening_ = ++g_openings;
    if (!ReadIndex(entry)) return false;
    ReadResources();
    return true;
}

bool vylArchive::ReadIndex(const std::string& entry) {
    std::string why;
    std::uint64_t size = 0;
    if (!zip_->GetEntrySize(entry, size, why)) {
        qrDebug::Instance()->Warning("%s: %s", LocationOf(entry).c_str(), why.c_str());
        failure_ = Failure::kUnreadable;
        return false;
    }
    // The extra byte keeps the request above zero for an empty entry.
    char* buffer = static_cast<char*>(TrackedMalloc(static_cast<std::size_t>(size) + 1, kIndexTag, __LINE__));
    if (!buffer) {
        failure_ = Failure::kNoMemory;
        return false;
    }
    if (!zip_->ReadEntry(entry, buffer, size, why)) {
        TrackedFree(buffer, kIndexTag, __LINE__);
        qrDebug::Instance()->Warning("%s: %s", LocationOf(entry).c_str(), why.c_str());
        failure_ = Failure::kUnreadable;
        return false;
    }
    // Parsed with its length: the text is not taken to end at a NUL byte.
    const bool parsed = index_.Parse(std::string(buffer, static_cast<std::size_t>(size)));
    // The parser was given its own string copy, so the buffer can go back before the result is
    // checked, on both outcomes.
    TrackedFree(buffer, kIndexTag, __LINE__);
    if (!parsed) {
        qrDebug::Instance()->Warning("%s: %s", LocationOf(entry).c_str(), index_.GetError().c_str());
        failure_ = Failure::kBadIndex;
        return false;
    }
    failure_ = Failure::kNone;
    return true;
}

// Walks the index with its one cursor: every successful Enter is paired with a LeaveChild, so the
// cursor ends where it began. When two assets share a name, the later one replaces the earlier.
void vylArchive::ReadResources() {
    entries_.clear();
    // Without a "Resources" list the root's own children are walked; none of them is
    // normally an asset type.
    const bool inResources = index_.EnterChild("Resources");
    if (index_.EnterFirstChild()) {
        do {
            const std::string type = index_.GetName();
            const std::string name = index_.ReadString("name", "");
            // Only registered types get an entry, but the thumbnail below is taken from an element
            // of whatever type.
            if (IsAssetTypeRegistered(type)) {
                std::string source = index_.ReadString("source", "");
                // "src" wins over "source" when both are present, even if it is empty. An element
                // with source="a.png" and src="b.png" maps to b.png; one with neither maps to an
                // empty entry name.
                if (index_.HasAttribute("src")) source = index_.ReadString("src", "");
                entries_[name] = source;
            }
            if (index_.EnterChild("Meta")) {
                if (index_.HasAttribute("thumbnail")) thumbnails_[name] = index_.ReadString("thumbnail", "");
                index_.LeaveChild();
            }
        } while (index_.NextElement());
        index_.LeaveChild();
    }
    if (inResources) index_.LeaveChild();
}

std::string vylArchive::LocationOf(const std::string& entry) const {
    return fromResource_ ? entry : path_ + "#zip:" + entry;
}

// Nothing is looked up here: a name the zip does not hold still yields an asset, which fails at
// its first read.
qrExternalAsset* vylArchive::MakeAsset(const std::string& entry) const {
    if (fromResource_) return new vylResourceArchiveFile(zip_, entry);
    return new vylArchiveFile(zip_, entry, LocationOf(entry));
}

bool vylArchive::HasAsset(const std::string& name) const {
    return entries_.count(name) != 0;
}

// Built from the key, not the listed text, so "img\a.png" and "img/a.png" give one location. In
// the third opening both become "3:img/a.png"; the same file opened next gives "4:img/a.png".
std::string vylArchive::GetAssetLocation(const std::string& name) const {
    const auto found = entries_.find(name);
    if (found == entries_.end() || !zip_) return {};
    return std::to_string(opening_) + ":" + zip_->KeyOf(found->second);
}

qrExternalAsset* vylArchive::OpenAsset(const std::string& name) const {
    const auto found = entries_.find(name);
    return found == entries_.end() ? nullptr : MakeAsset(found->second);
}

qrExternalAsset* vylArchive::OpenThumbnail(const std::string& name) const {
    const auto found = thumbnails_.find(name);
    return found == thumbnails_.end() ? nullptr : MakeAsset(found->second);
}

qrExternalAsset* vylArchive::OpenEntry(const std::string& entry) const {
    // Looked up here, unlike in OpenAsset, because the provider tries one archive after another
    // and needs null to move on.
    return zip_ && zip_->HasEntry(entry) ? MakeAsset(entry) : nullptr;
}
