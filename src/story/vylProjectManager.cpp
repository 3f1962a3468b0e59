// Loading the project part of "index.xml".
#include "story/vylProjectManager.h"

#include <algorithm>
#include <limits>

#include "core/StringUtils.h"
#include "core/qrDebug.h"
#include "core/qrXML.h"

namespace {

// FNV-1a: the same text gives the same id on every machine and run. Bit 31 stays clear, as
// in drawn ids, so an id is never -1.
std::int32_t ContentId(const std::string& name, const std::string& text) {
    std::uint32_t hash = 2166136261u;
    auto add = [&hash](const std::string& part) {
        // The bytes are taken as unsigned: where char is signed, a byte above 127 would
        // sign-extend, flip the upper bits of the hash and give another id.
        for (const unsigned char c : part) {
            hash ^= c;
            hash *= 16777619u;
        }
    };
    add(name);
    // The zero byte marks where the name ends, so name "ab" with text "c" and name "a" with text
    // "bc" hash different input.
    add(std::string(1, '\0'));
    add(text);
    return static_cast<std::int32_t>(hash & 0x7FFFFFFFu);
}

// A side that is not positive, or truncates to 0, falls back to the default canvas.
bool UsableSide(float value) {
    return value > 0.0f && TruncateToInt(static_cast<double>(value)) > 0;
}

} // namespace

vylProjectManager::vylProjectManager() {
    Reset();
}

vylProjectManager::~vylProjectManager() = default;

void vylProjectManager::Reset() {
    memory_.Reset();
    initialMemory_ = qrXML();
    counters_.clear();
    projectAssets_.clear();
    meta_.clear();
    canvasWidth_ = kDefaultCanvasWidth;
    canvasHeight_ = kDefaultCanvasHeight;
    name_ = "Untitled";
    author_.clear();
    // -1 means no id yet; GetProjectId draws one when it finds it.
    projectId_ = -1;
    settings_ = vylPlayerSettings();
}

// The reset comes first, so nothing of an earlier project survives, even when this one is refused.
// Each reader below enters its child and leaves it again, because the next one searches from the
// root.
bool vylProjectManager::Load(qrXML* root) {
    Reset();
    if (!root) return false;
    std::string type;
    if (!root->QueryString("type", type) || type != kProjectType) return false;
    fileVersion_ = root->ReadFloat("version", 0.0f);
    if (fileVersion_ > kMaxVersion) {
        qrDebug::Instance()->Error("Load project: Unknown file version of project");
        return false;
    }
    name_ = root->ReadString("name", name_);
    ReadSettings(root);
    ReadMeta(root);
    if (root->EnterChild("Memory")) {
        memory_.Load(root);
        root->LeaveChild();
        // The snapshot is written from the loaded top scope, before play can change it, and
        // RestoreInitialMemory reads it back.
        initialMemory_.Create("Memory");
        memory_.TopScope()->Write(&initialMemory_);
    }
    ReadCounters(root);
    ReadProjectAssets(root);
    // The hash covers the root's text, so without a "uid" any edit to that text gives a new id.
    projectId_ = root->HasAttribute("uid") ? root->ReadInt("uid", 0) : ContentId(name_, root->ToString());
    return true;
}

void vylProjectManager::RestoreInitialMemory() {
    memory_.PopAllScopes();
    if (initialMemory_.HasElement()) memory_.TopScope()->Read(&initialMemory_);
}

void vylProjectManager::ReadSettings(qrXML* root) {
    if (!root->EnterChild("Settings")) return;
    if (root->HasAttribute("canvas-size")) {
        const qrVector2 size = root->ReadVector2("canvas-size", qrVector2{});
        // One unusable side discards both: 1920 x 0 becomes 800 x 600, not 1920 x 600. Usable
        // sides are capped separately, so 5000 x 600 becomes 4096 x 600.
        if (UsableSide(size.x) && UsableSide(size.y)) {
            canvasWidth_ = std::min(TruncateToInt(static_cast<double>(size.x)), kMaxCanvasSize);
            canvasHeight_ = std::min(TruncateToInt(static_cast<double>(size.y)), kMaxCanvasSize);
        } else {
            canvasWidth_ = kDefaultCanvasWidth;
            canvasHeight_ = kDefaultCanvasHeight;
        }
    }
    settings_.Read(root);
    root->LeaveChild();
}

void vylProjectManager::ReadMeta(qrXML* root) {
    if (root->EnterChild("Meta")) {
        do {
            const std::string name = root->ReadString("name", "");
            // Entries without a name are skipped, and a repeated name keeps its last text.
            if (!name.empty()) meta_[name] = root->GetText();
        } while (root->NextSibling("Meta"));
        root->LeaveChild();
    }
    const auto author = meta_.find("author");
    if (author == meta_.end()) return;
    author_ = author->second;
    // The author lives only in its own field from here on, so GetMeta("author") finds nothing.
    meta_.erase(author);
}

void vylProjectManager::ReadCounters(qrXML* root) {
    counters_.clear();
    if (!root->EnterChild("Counter")) return;
    if (root->EnterChild("Asset")) {
        do {
            const std::string key = root->ReadString("name", "");
            if (!key.empty()) counters_[key] = root->ReadInt("count", 0);
        } while (root->NextSibling("Asset"));
        root->LeaveChild();
    }
    root->LeaveChild();
}

void vylProjectManager::ReadProjectAssets(qrXML* root) {
    projectAssets_.clear();
    if (!root->EnterChild("ProjectAssets")) return;
    if (root->EnterChild("Asset")) {
        do {
            // AddAssetUse looks these names up as type, dot, name, so an entry must have that form
            // to match, such as "Texture.sky".
            projectAssets_.insert(root->ReadString("name", ""));
        } while (root->NextSibling("Asset"));
        root->LeaveChild();
    }
    root->LeaveChild();
}

bool vylProjectManager::GetMeta(const std::string& name, std::string& text) const {
    const auto it = meta_.find(name);
    if (it == meta_.end()) return false;
    text = it->second;
    return true;
}

void vylProjectManager::RemoveMeta(const std::string& name) {
    meta_.erase(name);
}

int vylProjectManager::AddAssetUse(const std::string& name, const std::string& type, int amount) {
    const std::string key = type + "." + name;
    if (projectAssets_.count(key)) return 1;
    // A key not seen before starts at 0, so its first use returns the amount itself.
    int& count = counters_[key];
    // Saturating: counts come from the file.
    const long long sum = count != 0 ? static_cast<long long>(count) + amount : amount;
    // The sum is made in long long and then clamped: 2147483647 plus 1 stays 2147483647 instead of
    // overflowing. Counts may go below zero.
    count = static_cast<int>(
        std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    return count;
}

int vylProjectManager::GetProjectId() {
    if (projectId_ == -1) projectId_ = static_cast<std::int32_t>(RandomUInt32());
    return projectId_;
}
