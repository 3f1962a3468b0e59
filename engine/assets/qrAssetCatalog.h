// The catalog of asset definitions: one record per type and name, keyed by the lower-cased
// type + "." + name so lookups ignore the case of ASCII letters. Each record keeps a deep copy
// of its definition element, from which the asset is made on first use.
#pragma once

#include <map>
#include <string>

#include "assets/qrAssetMetaInfo.h"
#include "core/qrXML.h"

// Who registered a definition: the story application from the project, or the host's archive
// provider from the content archive.
enum qrAssetOrigin : int { kOriginStory = 0, kOriginArchive = 1 };

struct qrAssetEntry {
    std::string name;
    std::string type;   // the definition's element name
    std::string source; // the origin text given by whoever registered it
    std::string filter;
    qrXML definition;          // the cursor rests on the copied definition element
    int origin = kOriginStory; // qrAssetOrigin: who registered it
    float version = 0.0f;
    qrAssetMetaInfo meta;
    bool valid = false; // true in every stored entry; false only in the shared "not found" entry
};

using qrAssetCatalog = std::map<std::string, qrAssetEntry>;

// The catalog key of a type and a name.
std::string MakeAssetKey(const std::string& type, const std::string& name);
