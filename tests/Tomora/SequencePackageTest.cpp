/*
 * Loads sequence graphs from XML fixtures into a SequencePackage, starts headers by name and ticks
 * the graph by hand to see when it runs and stops. The tests read the run state through the
 * pointer from getSequence(), which is null until a create succeeds and again after destory.
 * Failed loads are tried both on an empty package and on one that already holds a graph.
 */
#include "Tomora/SequencePackage.h"

#include "GEBase/Rflx.h"
#include "Sequence/Sequence.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Tomora::SequencePackage;

std::string fixture(const char* name) { return std::string(SB_SOURCE_DIR) + "/tests/Sequence/Data/" + name; }

class SequencePackageTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body.
    void SetUp() override { ASSERT_EQ(rflx::ec_ok, rflx::initialize()); }
};

TEST_F(SequencePackageTest, PlaysAHeaderByName)
{
    SequencePackage package;
    ASSERT_TRUE(package.create(fixture("Headers.xml").c_str()));
    Sequence* graph = package.getSequence();
    ASSERT_NE(nullptr, graph);
    EXPECT_EQ(3u, graph->mSeqObjectList.size());
    EXPECT_FALSE(package.playSequence("Cherry"));
    EXPECT_FALSE(package.playSequence(nullptr));
    EXPECT_FALSE(graph->IsRunning());

    EXPECT_TRUE(package.playSequence("Apple"));
    graph->TickSequence(16.0f);   // the header fires
    EXPECT_TRUE(graph->IsRunning());
    graph->TickSequence(16.0f);   // its action runs
    EXPECT_FALSE(graph->IsRunning());

    // Boat gets no tick, so the graph is idle below without an action having finished, unlike
    // Apple's two-tick run.
    EXPECT_TRUE(package.playSequence("Boat"));
    package.stopSequence();
    EXPECT_FALSE(graph->IsRunning());
    EXPECT_TRUE(package.destory());
    EXPECT_EQ(nullptr, package.getSequence());
}

TEST_F(SequencePackageTest, WithoutAGraphNothingPlays)
{
    struct Case {
        const char* what;
        std::string path;
    };
    const Case cases[] = {
        {"a file that does not parse", fixture("Broken.xml")},
        {"a missing file", fixture("Missing.xml")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SequencePackage package;
        // GetCapturedStdout ends the capture, so each pass starts its own before create prints.
        testing::internal::CaptureStdout();
        EXPECT_FALSE(package.create(c.path.c_str()));
        EXPECT_NE(std::string::npos, testing::internal::GetCapturedStdout().find("SequencePackage: cannot read"));
        EXPECT_EQ(nullptr, package.getSequence());
        EXPECT_FALSE(package.playSequence("Apple"));
        package.stopSequence();
        EXPECT_TRUE(package.destory());
    }
}

TEST_F(SequencePackageTest, ANullPathLeavesThePackageAsItWas)
{
    SequencePackage empty;
    EXPECT_FALSE(empty.create(nullptr));
    EXPECT_EQ(nullptr, empty.getSequence());
    EXPECT_TRUE(empty.destory());

    SequencePackage loaded;
    ASSERT_TRUE(loaded.create(fixture("Headers.xml").c_str()));
    Sequence* graph = loaded.getSequence();
    EXPECT_FALSE(loaded.create(nullptr));
    EXPECT_FALSE(loaded.create(fixture("Broken.xml").c_str()));
    // The same pointer shows that neither refused create touched the loaded graph.
    EXPECT_EQ(graph, loaded.getSequence());
    EXPECT_TRUE(loaded.playSequence("Boat"));

    // A second file replaces the graph; the leak check sees the first one go.
    ASSERT_TRUE(loaded.create(fixture("Headers.xml").c_str()));
    EXPECT_NE(nullptr, loaded.getSequence());
    // Boat was started on the old graph; that run does not carry over to the new one.
    EXPECT_FALSE(loaded.getSequence()->IsRunning());
}

} // namespace
