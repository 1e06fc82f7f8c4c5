/*
 * Checks that read-to-me counts as enabled in the ERM_ReadToMe mode or when the wish flag is set.
 */
#include "IStage/ISCore.h"
#include "Tomora/QzEngine.h"

#include <gtest/gtest.h>

namespace {

TEST(ISCoreReadMode, ReadToMeIsEnabledByTheFlagOrTheReadToMeMode)
{
    struct Case {
        Tomora::EReadMode mode;
        bool wish;
        int enabled;
    } cases[] = {
        {Tomora::ERM_ReadToMe, false, 1},
        {Tomora::ERM_ReadWithMe, false, 0},
        {Tomora::ERM_ReadOnMyOwn, false, 0},
        {Tomora::ERM_ReadOnMyOwn, true, 1},
    };
    Tomora::QzEngine& engine = Tomora::QzEngine::instance();
    for (const Case& c : cases) {
        // The engine is shared, so each case sets both values and inherits nothing from the one
        // before.
        engine.internal_ChangeReadMode(c.mode);
        engine.setReadToMeWish(c.wish);
        EXPECT_EQ(ISCore_IsReadToMeEnable(), c.enabled) << c.mode << " " << c.wish;
    }
}

} // namespace
