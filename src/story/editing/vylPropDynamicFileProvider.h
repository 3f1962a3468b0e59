// A file chooser (the video file of "playvideo"): no list; the sheet opens a file dialog with
// the filter.
#pragma once

#include <string>

#include "story/vylPropDynamicProvider.h"

class vylPropDynamicFileProvider : public vylPropDynamicProvider<std::string> {
public:
    explicit vylPropDynamicFileProvider(std::string filter)
        : vylPropDynamicProvider<std::string>(kFileChooser), filter_(std::move(filter)) {}

    void Populate() override { ClearChoices(); }
    std::string FileFilter() const override { return filter_; }

private:
    std::string filter_;
};
