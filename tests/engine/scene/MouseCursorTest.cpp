// The pointer record: position and buttons from the input manager's events, never handling
// them, and the application's hooks that make and delete it.
#include <gtest/gtest.h>

#include "core/qrApplication.h"
#include "input/qrInputManager.h"
#include "scene/qrMouseCursor.h"
#include "scene/qrObjectTypeRegistry.h"

namespace {

TEST(MouseCursor, FollowsThePointerAndTheButtonsWithoutHandlingAnything) {
    {
        qrMouseCursor cursor;
        qrInputManager* input = qrInputManager::Instance();
        EXPECT_FALSE(input->DispatchEvent(qrInputManager::kMouseMove, 12, -7));
        EXPECT_EQ(cursor.GetX(), 12);
        EXPECT_EQ(cursor.GetY(), -7);
        struct Step {
            int code;
            bool left, right, middle;
        };
        const Step steps[] = {
            {qrInputManager::kLeftDown, true, false, false}, {qrInputManager::kRightDown, true, true, false},
            {qrInputManager::kMiddleDown, true, true, true}, {qrInputManager::kLeftUp, false, true, true},
            {qrInputManager::kRightUp, false, false, true},  {qrInputManager::kMiddleUp, false, false, false},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.code);
            EXPECT_FALSE(input->DispatchEvent(step.code, 0, 0));
            EXPECT_EQ(cursor.IsLeftDown(), step.left);
            EXPECT_EQ(cursor.IsRightDown(), step.right);
            EXPECT_EQ(cursor.IsMiddleDown(), step.middle);
        }
    }
    // Gone from the listeners with the cursor.
    EXPECT_FALSE(qrInputManager::Instance()->DispatchEvent(qrInputManager::kMouseMove, 1, 1));
    qrInputManager::Destroy();
}

TEST(MouseCursor, TheEngineHooksMakeAndDeleteIt) {
    RegisterEngineObjectTypes();
    qrEngineHooks& hooks = qrApplication::Hooks();
    ASSERT_TRUE(hooks.createMouseCursor);
    ASSERT_TRUE(hooks.deleteMouseCursor);
    qrMouseCursor* cursor = hooks.createMouseCursor();
    ASSERT_NE(cursor, nullptr);
    qrInputManager::Instance()->DispatchEvent(qrInputManager::kMouseMove, 3, 4);
    EXPECT_EQ(cursor->GetX(), 3);
    hooks.deleteMouseCursor(cursor);
    qrInputManager::Destroy();
}

} // namespace
