// The story's scene notifier: a notifier made after its last instance was destroyed starts
// with no observers.
#include <gtest/gtest.h>

#include <vector>

#include "story/vylSceneNotifier.h"

namespace {

struct SceneProbe : qrObserver<vylSceneNotifier> {
    std::vector<int> codes;
    void OnSceneChanged(int code, qrObject* object) override { codes.push_back(object ? -code : code); }
};

TEST(SceneNotifiers, InstanceAfterDestroyStartsEmpty) {
    SceneProbe probe;
    vylSceneNotifier::Instance()->AddObserver(&probe);
    vylSceneNotifier::Instance()->Notify(&qrObserver<vylSceneNotifier>::OnSceneChanged, 1, nullptr);
    vylSceneNotifier::Instance()->Notify(&qrObserver<vylSceneNotifier>::OnSceneChanged, 2, nullptr);
    EXPECT_EQ(probe.codes, (std::vector<int>{1, 2}));
    vylSceneNotifier::Destroy();
    EXPECT_FALSE(vylSceneNotifier::Exists());
    EXPECT_EQ(vylSceneNotifier::Instance()->GetObserverCount(), 0u);
    vylSceneNotifier::Destroy();
}

} // namespace
