// Lists the assets an object tree refers to (by the "texture", "animation", "shape", "font" and
// "button" attributes of its XML, with the page textures of fonts and the references inside
// button templates), and things that are not assets, such as system fonts and video files.
#pragma once

#include <map>
#include <set>
#include <string>

class qrXML;

class qrAssetDependencies {
public:
    struct Asset {
        std::string type;
        std::string name;
        int count = 0;
    };

    // Key type + "." + name (case kept): a new key counts 1, a known one grows by one.
    void AddAsset(const std::string& type, const std::string& name);
    // name -> kind ("System font", "Video"); a later kind replaces an earlier one.
    void AddExternal(const std::string& kind, const std::string& name);
    // The element under the cursor and all its descendants; the cursor comes back.
    void CollectFromXml(qrXML* cursor);
    // The references inside a catalog definition (searched in both catalogs); a template that
    // refers to itself, directly or through others, is walked once.
    void CollectFromPrefab(const std::string& type, const std::string& name);

    const std::map<std::string, Asset>& GetAssets() const { return assets_; }
    const std::map<std::string, std::string>& GetExternals() const { return externals_; }

private:
    std::map<std::string, Asset> assets_;
    std::map<std::string, std::string> externals_;
    std::set<std::string> prefabsInWalk_;
};
