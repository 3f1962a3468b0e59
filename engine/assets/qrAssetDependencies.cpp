// The dependency walk over object XML.
#include "assets/qrAssetDependencies.h"

#include "assets/qrAssetManager.h"
#include "assets/qrBitmapFont.h"
#include "core/qrXML.h"

void qrAssetDependencies::AddAsset(const std::string& type, const std::string& name) {
    // The lookup creates a missing record with a count of 0, which is how a new key is told from a
    // known one.
    Asset& asset = assets_[type + "." + name];
    if (asset.count == 0) {
        asset.type = type;
        asset.name = name;
    }
    ++asset.count;
}

void qrAssetDependencies::AddExternal(const std::string& kind, const std::string& name) {
    externals_[name] = kind;
}

void qrAssetDependencies::CollectFromXml(qrXML* cursor) {
    if (!cursor || !cursor->HasElement()) return;
    std::string value;
    if (cursor->QueryString("texture", value)) AddAsset("Texture", value);
    if (cursor->QueryString("animation", value)) AddAsset("Animation", value);
    if (cursor->QueryString("shape", value)) AddAsset("Shape", value);
    if (cursor->QueryString("font", value)) {
        AddAsset("Font", value);
        // Page textures are known to the font object alone, so the font is loaded here if it was
        // not yet. If that fails, the font itself is still listed.
        if (auto* font = dynamic_cast<qrBitmapFont*>(qrAssetManager::Instance()->GetAsset("Font", value))) {
            for (const auto& [page, texture] : font->GetPages())
                AddAsset("Texture", texture);
        }
    }
    if (cursor->QueryString("button", value)) {
        AddAsset("Button", value);
        CollectFromPrefab("Button", value);
    }
    if (!cursor->EnterFirstChild()) return;
    do {
        CollectFromXml(cursor);
    } while (cursor->NextElement());
    cursor->LeaveChild();
}

void qrAssetDependencies::CollectFromPrefab(const std::string& type, const std::string& name) {
    const qrAssetEntry& entry = qrAssetManager::Instance()->GetEntry(type, name, qrAssetManager::kAnyCatalog);
    if (!entry.valid) return;
    const std::string key = MakeAssetKey(type, name);
    // Holds the templates on the current path, not those ever seen. A key already present means
    // the template contains itself, and the walk turns back.
    if (!prefabsInWalk_.insert(key).second) return;
    // Walking moves the cursor, so it runs on a copy and the catalog's cursor stays on the
    // definition element.
    qrXML definition = entry.definition;
    CollectFromXml(&definition);
    // Taken off the path again, so a template used in two places adds its references twice.
    prefabsInWalk_.erase(key);
}
