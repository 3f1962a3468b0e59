// Folder trees of catalog assets. Leans on the asset manager's catalog entries.
#include "story/vylPropDynamicTreeProvider.h"

#include <algorithm>
#include <cctype>

#include "assets/qrAssetManager.h"

namespace {

// Groups asset names by the folder text of their catalog entries and flattens the result into
// choices. AppendFolders only adds to the tree, so the providers clear it first, and
// AppendTreeChoices runs last to copy the values out in tree order.
std::string Lower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

void vylPropDynamicTreeProvider::AppendFolders(const std::string& type, const std::vector<std::string>& names,
                                               const std::string& prefix, const std::string& rootPath) {
    const qrAssetManager* assets = qrAssetManager::Instance();
    std::vector<std::string> filters;
    filters.reserve(names.size());
    // Runs parallel to names: filters[i] is the folder of names[i], which the loops below rely on.
    for (const std::string& name : names)
        filters.push_back(assets->GetEntry(type, name, qrAssetManager::kAnyCatalog).filter);

    std::vector<std::string> folders;
    std::vector<std::string> seen; // lower-case forms
    for (const std::string& filter : filters) {
        if (filter.empty()) continue;
        const std::string lower = Lower(filter);
        if (std::find(seen.begin(), seen.end(), lower) != seen.end()) continue;
        seen.push_back(lower);
        folders.push_back(filter);
    }
    // Compares character codes, so capitals come first: "Zoo" sorts before "art".
    std::sort(folders.begin(), folders.end());

    for (const std::string& folder : folders) {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (filters[i] == folder) tree_.emplace_back(prefix + folder, names[i]);
    }
    for (std::size_t i = 0; i < names.size(); ++i)
        if (filters[i].empty()) tree_.emplace_back(rootPath, names[i]);
}

void vylPropDynamicTreeProvider::AppendTreeChoices() {
    for (const auto& [path, value] : tree_)
        AddChoice(value, value);
}

void vylPropDynamicTreeProvider::SortUnique(std::vector<std::string>& names) {
    std::sort(names.begin(), names.end());
    // std::unique drops only neighbouring duplicates, hence the sort before it.
    names.erase(std::unique(names.begin(), names.end()), names.end());
}
