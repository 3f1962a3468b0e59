// A choice-list provider shown as a tree: besides the flat choices it keeps {folder path,
// value} pairs; a value with an empty path sits at the root.
#pragma once

#include <list>
#include <string>
#include <utility>

#include "story/vylPropDynamicProvider.h"

class vylPropDynamicTreeProvider : public vylPropDynamicProvider<std::string> {
public:
    using Tree = std::list<std::pair<std::string, std::string>>;

    vylPropDynamicTreeProvider() : vylPropDynamicProvider<std::string>(kTree) {}

    virtual const Tree& TreeRoot() const { return tree_; }

protected:
    Tree& MutableTree() { return tree_; }

private:
    Tree tree_;
};
