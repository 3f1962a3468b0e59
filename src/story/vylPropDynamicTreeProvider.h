// A choice-list provider shown as a tree: besides the flat choices it keeps {folder path,
// value} pairs; a value with an empty path sits at the root. The asset providers fill it from
// the catalog's folders (the filter text of each entry).
#pragma once

#include <list>
#include <string>
#include <utility>
#include <vector>

#include "story/vylPropDynamicProvider.h"

class vylPropDynamicTreeProvider : public vylPropDynamicProvider<std::string> {
public:
    using Tree = std::list<std::pair<std::string, std::string>>;

    vylPropDynamicTreeProvider() : vylPropDynamicProvider<std::string>(kTree) {}

    virtual const Tree& TreeRoot() const { return tree_; }

protected:
    Tree& MutableTree() { return tree_; }

    // Appends the assets of the type named in `names` by folder: the distinct folders (names
    // that differ only in letter case count once, as met first) in sorted order, each with the
    // names whose folder is exactly that one, under prefix + folder; then the names without a
    // folder under rootPath. A name whose folder differs from its counted form only in letter
    // case is left out: the authoring tool's tree does the same.
    void AppendFolders(const std::string& type, const std::vector<std::string>& names,
                       const std::string& prefix, const std::string& rootPath);
    // Every value of the tree, in tree order, as a flat choice.
    void AppendTreeChoices();
    // The names sorted, each once.
    static void SortUnique(std::vector<std::string>& names);

private:
    Tree tree_;
};
