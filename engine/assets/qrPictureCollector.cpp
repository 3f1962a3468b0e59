// The walk over object XML and the catalog definitions it leads to.
#include "assets/qrPictureCollector.h"

#include "assets/qrAssetManager.h"
#include "core/qrXML.h"

namespace {

// Walks an element tree depth first, listing an element's own texture, then those of the animation
// it names, then those of its children. An animation name leads through the catalog to its
// definition, which the same walk reads.
bool LoadsWhenRun(const std::string& element) {
    return element == "Action" || element == "Thread";
}

} // namespace

void qrPictureCollector::AddTexture(const std::string& name) {
    if (name.empty() || !listed_.insert(MakeAssetKey("Texture", name)).second) return;
    names_.push_back(name);
}

void qrPictureCollector::CollectFromXml(qrXML& cursor) {
    if (!cursor.HasElement()) return;
    std::string value;
    if (cursor.QueryString("texture", value)) AddTexture(value);
    if (cursor.QueryString("animation", value)) CollectFromEntry("Animation", value);
    if (!cursor.EnterFirstChild()) return;
    do {
        if (!LoadsWhenRun(cursor.GetName())) CollectFromXml(cursor);
    } while (cursor.NextElement());
    cursor.LeaveChild();
}

void qrPictureCollector::CollectFromEntry(const std::string& type, const std::string& name) {
    // Marked before the walk, so two animations that name each other also stop here.
    if (!entries_.insert(MakeAssetKey(type, name)).second) return;
    const qrAssetEntry& entry = qrAssetManager::Instance()->GetEntry(type, name, qrAssetManager::kAnyCatalog);
    if (!entry.valid) return;
    // Walked on a copy, because the walk moves its cursor and the catalog's entry is const.
    qrXML definition = entry.definition;
    CollectFromXml(definition);
}
