// A named action list of a page, which actions and scripts start by name beside the page's own
// list. It is an action list itself, so the action runner runs it as it runs any list.
#pragma once

#include <cstdint>
#include <string>

#include "story/vylActionList.h"

class qrXML;
class vylPage;

class vylPageThread : public vylActionList {
public:
    // Empty, unnamed, with a fresh random uid.
    explicit vylPageThread(vylPage* owner);

    // "name", "uid" when present, then the "Action" children; the list's result.
    bool Load(qrXML* cursor);
    bool Save(qrXML* cursor) const;

    std::string GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    vylPage* GetPage() const { return page_; }
    std::int32_t GetUID() const { return uid_; }

private:
    std::string name_;
    vylPage* page_;
    std::int32_t uid_;
};
