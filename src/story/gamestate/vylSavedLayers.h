// The layers of one scene as a saved game names them: each by its "name", its "uid" and its
// "place" among the layers of its name in the order the page reads them (layers a story gives no
// uid draw new ones each run, and layers the story gave one uid, a layer copied whole, share it;
// a script's reordering leaves the place as it was). Made once for a save or a load, so that
// naming or finding every layer of a page costs one pass however many it holds. Leans on the
// scene and its layers.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class qrXML;
class vylScene;
class vylSceneLayer;

class vylSavedLayers {
public:
    explicit vylSavedLayers(const vylScene& scene);

    // The layer's name on the cursor's element; nothing for a layer that is not the scene's.
    void WriteName(const vylSceneLayer& layer, qrXML& cursor) const;
    // The layer the cursor's element names: the one layer of its uid; else the place-th (0 the
    // first) of the layers of its name; where several share the uid and that layer holds
    // another, the first of the uid in drawing order. Null when there is none (a negative place
    // names none).
    vylSceneLayer* Named(const qrXML& cursor) const;

private:
    struct Uid {
        vylSceneLayer* first = nullptr; // in drawing order
        int sharing = 0;
    };
    std::unordered_map<const vylSceneLayer*, int> places_;
    std::unordered_map<std::int32_t, Uid> uids_;
    // Each name's layers in the order the page reads them.
    std::unordered_map<std::string, std::vector<vylSceneLayer*>> names_;
};
