// Creates condition nodes by their "type" key: "null" and "mem". A process-wide singleton,
// deleted by the story application at shutdown.
#pragma once

#include "story/vylCondition.h"
#include "story/vylRegistry.h"

class vylConditionRegistry : public vylRegistry<vylConditionRegistry, vylCondition> {
private:
    friend class qrSingleton<vylConditionRegistry>;
    vylConditionRegistry();
    ~vylConditionRegistry();
};
