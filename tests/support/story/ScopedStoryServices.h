// Shuts the story's services down when it goes, the way the story application does: a fixture
// that holds one as its first member leaves no story singleton behind for the next test, and
// its own members are gone before the services they lean on.
#pragma once

#include "app/vylStoryServices.h"

namespace test {

class ScopedStoryServices {
public:
    ScopedStoryServices() = default;
    ~ScopedStoryServices() { vylStoryServices::ShutDown(); }
    ScopedStoryServices(const ScopedStoryServices&) = delete;
    ScopedStoryServices& operator=(const ScopedStoryServices&) = delete;
};

} // namespace test
