// The saved names of a scene's layers: found once from the scene, each lookup by hash.
#include "story/gamestate/vylSavedLayers.h"

#include "core/qrXML.h"
#include "story/vylScene.h"
#include "story/vylSceneLayer.h"

// Indexes a scene's layers by uid, by name and by place among namesakes, so that WriteName and
// Named need no search through the scene. The maps hold plain pointers, so the layers must outlive
// this object.
vylSavedLayers::vylSavedLayers(const vylScene& scene) {
    for (unsigned i = 0; vylSceneLayer* layer = scene.GetLayerByIndex(i); ++i) {
        Uid& uid = uids_[layer->GetUID()];
        if (!uid.first) uid.first = layer;
        ++uid.sharing;
    }
    for (vylSceneLayer* layer : scene.GetLayersAsRead()) {
        std::vector<vylSceneLayer*>& namesakes = names_[layer->GetName()];
        places_.emplace(layer, static_cast<int>(namesakes.size()));
        namesakes.push_back(layer);
    }
}

void vylSavedLayers::WriteName(const vylSceneLayer& layer, qrXML& cursor) const {
    const auto place = places_.find(&layer);
    if (place == places_.end()) return;
    cursor.WriteString("name", layer.GetName());
    cursor.WriteInt("uid", layer.GetUID());
    cursor.WriteInt("place", place->second);
}

vylSceneLayer* vylSavedLayers::Named(const qrXML& cursor) const {
    const std::int32_t uid = cursor.ReadInt("uid", 0);
    const auto found = uids_.find(uid);
    const Uid byUid = found == uids_.end() ? Uid{} : found->second;
    // A uid held by exactly one layer decides alone; the saved name and place are not consulted.
    if (byUid.sharing == 1) return byUid.first;
    vylSceneLayer* namesake = nullptr;
    const auto namesakes = names_.find(cursor.ReadString("name", ""));
    const int place = cursor.ReadInt("place", 0);
    if (namesakes != names_.end() && place >= 0 && static_cast<std::size_t>(place) < namesakes->second.size())
        namesake = namesakes->second[static_cast<std::size_t>(place)];
    // An unknown uid leaves only the namesake, which may be null. If layers A and B share uid 7,
    // the namesake picks between them, provided it holds 7 as well; otherwise the first of that
    // uid is taken.
    if (byUid.sharing == 0 || (namesake && namesake->GetUID() == uid)) return namesake;
    return byUid.first;
}
