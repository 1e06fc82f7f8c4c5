/*
 * Tests a keyed store of string sets against its text file: an "@Id" line opens a record, two tabs
 * lead each value, "@End" closes it. The tests write raw bytes and load them, or fill the store
 * and save it, then compare sets or exact file bytes. The archive is one instance shared by the
 * tests, so the fixture empties it before and after each one. The current folder must be the
 * test's own before the archive's file is touched.
 */
#include "Tomora/ArchiveResource.h"
#include "GEBase/TestFiles.h"
#include "TomoraTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using tomoratest::tracesOf;

// Each test runs in its own folder holding "Data/", with an empty archive.
class ArchiveResourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(getcwd(mCwd, sizeof mCwd), nullptr);
        mDir = freshTestFolder("archive");
        ASSERT_EQ(0, system(("mkdir -p '" + mDir + "/Data'").c_str()));
        ASSERT_EQ(0, chdir(mDir.c_str()));
        archive().Clear();
    }
    void TearDown() override
    {
        archive().Clear();
        EXPECT_EQ(0, chdir(mCwd));
    }

    static ArchiveResource& archive() { return ArchiveResource::instance(); }
    static void writeFile(const std::string& bytes)
    {
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // a following Load; old content is truncated.
        std::ofstream(ArchiveResource::GetArchiveFullPath(), std::ios::binary) << bytes;
    }
    static std::string fileBytes() { return readFileBytes(ArchiveResource::GetArchiveFullPath()); }
    static std::set<std::string> get(const std::string& key)
    {
        // The seeded value shows that Get replaces the set's content, even for a missing key.
        std::set<std::string> out{"stale"};
        archive().Get(key, out);
        return out;
    }

    std::string mDir;
    char mCwd[4096] = {};
};

TEST_F(ArchiveResourceTest, LoadTable)
{
    struct Case {
        const char* name;
        const char* file;
        std::set<std::string> a;
        std::set<std::string> b;
    };
    // In the second case A gets x.png, then "lost" after "@End" ends the reading, so B stays empty
    // although its record is well formed.
    const Case cases[] = {
        {"value before any record", "\t\tx.png\n@Id\tA\n\t\ty.png\n@End\n", {}, {}},
        {"value after a record stops reading", "@Id\tA\n\t\tx.png\n@End\n\t\tlost\n@Id\tB\n\t\ty\n@End\n", {"x.png"}, {}},
        {"two words on a line", "@Id\tA\n\t\tx.png y.png\n@End\n", {"x.png"}, {}},
        {"duplicate key merges", "@Id\tA\n\t\tx\n\t\tx\n@End\n\n@Id\tB\n\t\tz\n@End\n@Id\tA\n\t\ty\n@End\n",
         {"x", "y"}, {"z"}},
        {"CR LF", "@Id\tA\r\n\t\tx.png\r\n\t\ty.png\r\n@End\r\n@Id\tB\r\n\t\tz\r\n@End\r\n", {"x.png", "y.png"}, {"z"}},
        {"no final line feed", "@Id\tA\n\t\tx", {"x"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Load merges into what is held, so leftovers of the previous case would show up here.
        archive().Clear();
        writeFile(c.file);
        tracesOf([] { archive().Load(); });
        EXPECT_EQ(get("A"), c.a);
        EXPECT_EQ(get("B"), c.b);
    }
}

TEST_F(ArchiveResourceTest, LoadAddsToWhatIsHeld)
{
    // A missing file changes nothing.
    archive().Set("A", "kept");
    archive().Load();
    EXPECT_EQ(get("A"), (std::set<std::string>{"kept"}));

    writeFile("@Id\tA\n\t\tx\n@End\n");
    archive().Load();
    writeFile("@Id\tA\n\t\ty\n@End\n@Id\tB\n\t\tz\n@End\n");
    archive().Load();
    // The second file no longer lists x; it survives only in memory.
    EXPECT_EQ(get("A"), (std::set<std::string>{"kept", "x", "y"}));
    EXPECT_EQ(get("B"), (std::set<std::string>{"z"}));
    EXPECT_NE(tracesOf([] {
                  writeFile("\t\torphan\n");
                  archive().Load();
              }).find("outside a record"),
              std::string::npos);
}

TEST_F(ArchiveResourceTest, SetGetAndSave)
{
    EXPECT_TRUE(archive().Set("b", "2.png"));
    EXPECT_TRUE(archive().Set("b", "1.png"));
    EXPECT_FALSE(archive().Set("b", "2.png"));
    EXPECT_TRUE(archive().Set("B", "x"));
    // Get of a missing key leaves an empty record behind.
    EXPECT_TRUE(get("a").empty());
    ASSERT_TRUE(archive().Save());
    // Keys and values come out in byte order, "B" before "a", whatever the order of the Set calls.
    EXPECT_EQ(fileBytes(), "@Id\tB\n\t\tx\n@End\n@Id\ta\n@End\n@Id\tb\n\t\t1.png\n\t\t2.png\n@End\n");

    // What was saved loads back; an empty record creates no key.
    archive().Clear();
    archive().Load();
    ASSERT_TRUE(archive().Save());
    EXPECT_EQ(fileBytes(), "@Id\tB\n\t\tx\n@End\n@Id\tb\n\t\t1.png\n\t\t2.png\n@End\n");

    archive().Clear();
    ASSERT_TRUE(archive().Save());
    EXPECT_EQ(fileBytes(), "");
}

TEST_F(ArchiveResourceTest, FailedSaveKeepsTheOldFile)
{
    writeFile("@Id\tA\n\t\told\n@End\n");
    for (int i = 0; i < 200; ++i)
        archive().Set("A", "texture_with_a_long_name_" + std::to_string(i) + ".png");

    // Writes beyond 64 bytes fail: the save reports it and keeps the old file.
    rlimit saved{};
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
    // By default SIGXFSZ ends the process; ignored, the oversized write fails with an error
    // instead.
    void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit drops, so the old value can be set again without privileges.
    small.rlim_cur = 64;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    // (The limit also cuts the captured trace, so it is not compared.)
    bool saved1 = true;
    tracesOf([&] { saved1 = archive().Save(); });
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved1);
    EXPECT_EQ(fileBytes(), "@Id\tA\n\t\told\n@End\n");
    // One entry means the failed save left no second file beside the old one.
    EXPECT_EQ(system("test $(ls Data | wc -l) -eq 1"), 0);

    // A folder where the file goes: nothing written, reported.
    ASSERT_EQ(0, system("rm Data/SystemData.dat && mkdir Data/SystemData.dat && touch Data/SystemData.dat/x"));
    EXPECT_FALSE(archive().Save());
}

} // namespace
