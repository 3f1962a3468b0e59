// Creates condition nodes by their "type" key: "null" and "mem". A process-wide singleton,
// deleted by the story application at shutdown.
#pragma once

#include "core/qrFactoryRegistry.h"
#include "story/vylCondition.h"

class vylConditionRegistry : public qrFactoryRegistry<vylCondition> {
public:
    static vylConditionRegistry* Instance();
    static void Destroy();

private:
    vylConditionRegistry();
};
