/*
 * Checks the sys functions for player paths, player values, the working folder stack and
 * application requests. Most state lives in process-wide singletons that outlast a test, so the
 * fixture sets root, player and package anew each time. Profiles saved directly through
 * PKM::CPlayerProfile and those reached through sys therefore meet in the same fresh folder.
 */
#include "GEBase/sys.h"
#include "PKM/PlayerProfile.h"
#include "Platform/Quorvel/EgApp.h"
#include "Selk/AppManager.h"
#include "Selk/SystemData.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <unistd.h>

namespace {

using Quorvel::Selk::CAppManager;
using Quorvel::Selk::CSystemData;

// Points the player data at a fresh folder for each test.
class SysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // freshTestFolder returns no closing slash; the expected paths below are built by
        // appending straight to mRoot.
        mRoot = freshTestFolder("sys") + "/";
        CSystemData::Instance().SetPlayerRoot(mRoot);
        CSystemData::Instance().SetPlayer(3);
        CSystemData::Instance().SetPackage("storybook");
    }

    std::string mRoot;
};

TEST_F(SysTest, ProfilePathNeedsRoomForTheNul)
{
    std::string expected = mRoot + "3/storybook/";
    char out[512];
    memset(out, 'z', sizeof out);
    // The length without the terminator, so a buffer of this size is one byte short.
    int size = static_cast<int>(expected.size());
    EXPECT_FALSE(sys::getProfilePath(out, size));
    EXPECT_EQ(out[0], 'z'); // untouched
    EXPECT_TRUE(sys::getProfilePath(out, size + 1));
    EXPECT_EQ(std::string(out), expected);

    CSystemData::Instance().SetModulesPath("/mods");
    // "/mods/" is six characters once the slash is added: 6 leaves no room for the terminator, 7
    // fits exactly.
    EXPECT_FALSE(sys::getMicroModsPath(out, 6));
    EXPECT_TRUE(sys::getMicroModsPath(out, 7));
    EXPECT_STREQ(out, "/mods/");
}

TEST_F(SysTest, AddBitzClampsAndSaves)
{
    struct Case {
        int stored;
        int added;
        int expected;
    };
    // A negative stored value is raised to 0 first, then the sum is held at 0 or above: 3 - 5
    // gives 0, and -2 + 5 gives 5, not 3.
    const Case cases[] = {
        {3, -5, 0},
        {-2, 5, 5}, // a negative stored value counts as nothing
        {10, 4, 14},
        {7, 0, 7},
        {-2, -1, 0},
    };
    for (const Case& c : cases) {
        PKM::CPlayerProfile profile(3);
        profile.SetBitz(c.stored);
        ASSERT_TRUE(profile.Save());
        EXPECT_TRUE(sys::addBitz(c.added));
        // A newly made profile object shows what reached storage, not what another object holds in
        // memory.
        EXPECT_EQ(PKM::CPlayerProfile(3).GetBitz(), c.added == 0 ? c.stored : c.expected)
            << c.stored << " + " << c.added;
    }
    PKM::CPlayerProfile profile(3);
    profile.SetBitz(-4);
    profile.Save();
    // A stored -4 reads as 0 here, yet setBitz below returns false and the stored -4 stays.
    EXPECT_EQ(sys::getBitz(), 0);
    EXPECT_FALSE(sys::setBitz(9));
    EXPECT_EQ(PKM::CPlayerProfile(3).GetBitz(), -4);
}

TEST_F(SysTest, BadgesAreKeptOnlyWhenSaved)
{
    EXPECT_EQ(sys::getCurrentPlayerID(), 3);
    EXPECT_EQ(sys::getBadgeNum(), 0);
    EXPECT_FALSE(sys::addBadge(0));
    EXPECT_TRUE(sys::addBadge(2));
    EXPECT_EQ(sys::getBadgeNum(), 0); // addBadge does not save
    EXPECT_TRUE(sys::saveSysPlayerProfile());
}

TEST_F(SysTest, PathStackReturnsToTheFirstFolder)
{
    char first[PATH_MAX];
    ASSERT_TRUE(getcwd(first, sizeof first));
    EXPECT_FALSE(sys::popPath());
    EXPECT_TRUE(sys::pushPath(mRoot.c_str()));
    char now[PATH_MAX];
    ASSERT_TRUE(getcwd(now, sizeof now));
    // getcwd gives a resolved path without a closing slash, so this match needs SB_BINARY_DIR to
    // be absolute and free of symbolic links.
    EXPECT_EQ(std::string(now) + "/", mRoot);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(sys::pushPath((mRoot + "missing").c_str())); // true even when it fails
    testing::internal::GetCapturedStdout();
    // The failed push still took an entry, so two pops are needed to get back to the first folder,
    // and a third finds the stack empty.
    EXPECT_TRUE(sys::popPath());
    EXPECT_TRUE(sys::popPath());
    ASSERT_TRUE(getcwd(now, sizeof now));
    EXPECT_STREQ(now, first);
    EXPECT_FALSE(sys::popPath());
}

TEST_F(SysTest, AppRequestsReachTheApplicationManager)
{
    CAppManager& manager = CAppManager::Instance();
    CSystemData::Instance().SetTitlePath("/title");
    // The request list belongs to the singleton; it is emptied so the comparison below sees only
    // this test's requests.
    manager.requests.clear();

    testing::internal::CaptureStdout();
    sys::pushApp("Game"); // no application object: only a trace
    EXPECT_NE(testing::internal::GetCapturedStdout().find("/title/Game"), std::string::npos);
    EXPECT_TRUE(manager.requests.empty());

    {
        // The block bounds the object's life: GetTheApp returns it while it exists and null once
        // it is destroyed.
        EgApp app;
        EXPECT_EQ(GetTheApp(), &app);
        sys::pushApp("Game");
        sys::popApp();
        sys::enableInactivity(false);
    }
    EXPECT_EQ(GetTheApp(), nullptr);
    std::vector<std::string> expected{"push /title/Game", "pop", "inactivity 0"};
    EXPECT_EQ(manager.requests, expected);
    int window = 0;
    sys::setAppWindow(&window);
    EXPECT_EQ(sys::getAppWindow(), &window);
    // The window is a local variable, so its address must not stay registered after the test.
    sys::setAppWindow(nullptr);
}

} // namespace
