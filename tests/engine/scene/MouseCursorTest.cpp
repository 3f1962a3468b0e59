// The pointer record: position and buttons from the input manager's events, never handling
// them. The application's hooks that make and delete it are tested with the application.
#include <gtest/gtest.h>

#include "input/qrInputManager.h"
#include "scene/objects/qrMouseCursor.h"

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

} // namespace
