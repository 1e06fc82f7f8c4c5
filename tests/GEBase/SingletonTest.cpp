/*
 * Checks that both kinds of singleton are built once on demand, and that a manual one can be
 * released, after which asking for it ends the process.
 */
#include "GEBase/Singleton.h"

#include <gtest/gtest.h>

namespace {

// AutoService and ManualService share this counter, so a test compares it with an earlier reading,
// not with a fixed number.
struct Counted {
    static int constructed;
    Counted() { ++constructed; }
    int value = 0;
};
int Counted::constructed = 0;

class AutoService : public Counted, public Singleton<AutoService, Tag_Singleton_Auto> {};
class ManualService : public Counted, public Singleton<ManualService, Tag_Singleton_Manual> {};
class NeverAsked : public Singleton<NeverAsked, Tag_Singleton_Manual> {};

TEST(Singleton, AutomaticInstanceIsCreatedOnce)
{
    int before = Counted::constructed;
    AutoService& a = AutoService::instance();
    a.value = 7;
    EXPECT_EQ(&AutoService::instance(), &a);
    EXPECT_EQ(AutoService::instance().value, 7);
    EXPECT_EQ(Counted::constructed, before + 1);
}

TEST(Singleton, ManualInstanceLivesUntilReleased)
{
    EXPECT_EQ(NeverAsked::instance_, NeverAsked::notCreated());
    // The marker means not created yet, while null means released; instance() builds only in the
    // first case.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(ManualService::instance_), 0x0BADBEEFu);

    ManualService& m = ManualService::instance();
    EXPECT_EQ(ManualService::instance_, &m);
    EXPECT_EQ(&ManualService::instance(), &m);
    ManualService::release();
    EXPECT_EQ(ManualService::instance_, nullptr);

    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(ManualService::instance(), "instance_");
}

} // namespace
