/*
 * Checks the binary save format from both ends: a writer packs values into a buffer that Save puts
 * on disk, and a reader loads a file and hands the values back in order. Bytes on disk are also
 * compared directly, so a mistake shared by writer and reader would still show. Both sides keep a
 * position that moves with the values, and a failed read leaves it and the target alone.
 */
#include "GEBase/BinaryAccess.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

typedef BinaryAccess::DataWriter<BinaryAccess::SaveDiskFile, 4, 512> Writer;
typedef BinaryAccess::DataReader<BinaryAccess::LoadDiskFile, 4> Reader;

class BinaryAccessTest : public ::testing::Test {
protected:
    void SetUp() override { mDir = freshTestFolder("binary"); }
    std::string path(const char* name) const { return mDir + "/" + name; }
    std::string readRaw(const char* name) const { return readFileBytes(path(name)); }

    std::string mDir;
};

TEST_F(BinaryAccessTest, WriterLayout)
{
    Writer w;
    w << 7;
    EXPECT_EQ(w.getBuffer().size(), 512u);
    for (size_t i = 4; i < 512; ++i)
        ASSERT_EQ(w.getBuffer()[i], 0) << i;
    ASSERT_TRUE(w.Save(path("one.bin")));
    // Save writes the 4 bytes up to the position, not the 512 of the buffer.
    EXPECT_EQ(readRaw("one.bin"), std::string("\x07\0\0\0", 4));

    Writer s;
    // A string is its length in four bytes, its characters and zero filler up to a multiple of 4:
    // "abc" takes 4 + 3 + 1 bytes, "four" needs no filler and an empty string is just its length.
    // The single byte 9 is filled up to four bytes as well.
    s << std::string("abc") << 0x01020304 << std::string() << static_cast<unsigned char>(9) << std::string("four");
    const char expected[] = "\x03\0\0\0abc\0\x04\x03\x02\x01\0\0\0\0\x09\0\0\0\x04\0\0\0four";
    ASSERT_TRUE(s.Save(path("s.bin")));
    EXPECT_EQ(readRaw("s.bin"), std::string(expected, sizeof expected - 1));

    // Growing past 512 bytes takes the next step.
    Writer big;
    // 4 length bytes and 600 characters make 604, which is past 512, so the buffer grows to 1024.
    big << std::string(600, 'x');
    EXPECT_EQ(big.getBuffer().size(), 1024u);
    EXPECT_EQ(big.getPosition(), 604u);
}

TEST_F(BinaryAccessTest, ReaderRoundTripAndShortData)
{
    Writer w;
    w << std::string("abc") << -5 << std::string() << 2.5f;
    ASSERT_TRUE(w.Save(path("r.bin")));
    Reader r;
    ASSERT_TRUE(r.Load(path("r.bin")));
    std::string text;
    int i = 0;
    float f = 0;
    EXPECT_TRUE(r.Read(text));
    EXPECT_EQ(text, "abc");
    r >> i >> text >> f;
    EXPECT_EQ(i, -5);
    EXPECT_EQ(text, "");
    EXPECT_EQ(f, 2.5f);
    // 8 bytes for "abc", then 4 each for -5, the empty string and 2.5f make 20, so the next read
    // finds nothing left.
    EXPECT_EQ(r.getPosition(), 20u);
    EXPECT_FALSE(r.Read(i));
    EXPECT_EQ(i, -5);

    std::ofstream(path("three.bin"), std::ios::binary) << std::string("\x01\x02\x03", 3);
    ASSERT_TRUE(r.Load(path("three.bin")));
    EXPECT_FALSE(r.Read(i));
    EXPECT_FALSE(r.Read(text));
    EXPECT_EQ(r.getPosition(), 0u);
    EXPECT_EQ(i, -5);
}

TEST_F(BinaryAccessTest, StringLengthPastTheDataReadsNothing)
{
    std::ofstream(path("bad.bin"), std::ios::binary) << std::string("\x01\0\0\0\x08\0\0\0abc\0", 12);
    Reader r;
    ASSERT_TRUE(r.Load(path("bad.bin")));
    int skip = 0;
    r >> skip;
    std::string text = "kept";
    // The length says 8 but 4 bytes are left. The position ends at 4, in front of the length and
    // not behind it, so no part of the string counts as read.
    EXPECT_FALSE(r.Read(text));
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(r.getPosition(), 4u);

    // A string whose filler is missing at the very end still reads.
    std::ofstream(path("short.bin"), std::ios::binary) << std::string("\x03\0\0\0abc", 7);
    ASSERT_TRUE(r.Load(path("short.bin")));
    EXPECT_TRUE(r.Read(text));
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(r.getPosition(), r.getBuffer().size());
}

TEST_F(BinaryAccessTest, LoadFailuresAndEmptyFiles)
{
    Reader r;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(r.Load(path("missing.bin")));
    EXPECT_FALSE(r.Load(mDir + "\\x.bin"));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("missing.bin"), std::string::npos);

    std::ofstream(path("empty.bin"), std::ios::binary).flush();
    // An empty file is a successful load with no data; the failure comes with the first read.
    ASSERT_TRUE(r.Load(path("empty.bin")));
    EXPECT_TRUE(r.getBuffer().empty());
    EXPECT_EQ(r.getPosition(), 0u);
    std::string text;
    EXPECT_FALSE(r.Read(text));
}

TEST_F(BinaryAccessTest, FailedSaveLeavesTheOldFile)
{
    Writer w;
    w << 1;
    ASSERT_TRUE(w.Save(path("keep.bin")));
    testing::internal::CaptureStdout();
    bool noFolder = w.Save(path("no/such/folder.bin"));
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(noFolder);
    // The commit itself fails (a folder stands where the file goes): the
    // save reports it and no temporary file is left behind.
    mkdir(path("dir.bin").c_str(), 0755);
    testing::internal::CaptureStdout();
    bool overFolder = w.Save(path("dir.bin"));
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(overFolder);
    // The two entries are keep.bin and the folder dir.bin; a leftover temporary file would make a
    // third.
    EXPECT_EQ(system(("test $(ls '" + mDir + "' | wc -l) -eq 2").c_str()), 0);
    EXPECT_EQ(readRaw("keep.bin"), std::string("\x01\0\0\0", 4));
}

// A reader takes a file up to its cap and refuses a larger one before it
// allocates anything, leaving its data as it was; a reader without a cap of
// its own has the whole-file cap (a sparse file stands for a huge one).
TEST_F(BinaryAccessTest, AFileOverTheReadersCapIsRefusedUnread)
{
    typedef BinaryAccess::DataReader<BinaryAccess::LoadDiskFileUpTo<16>, 4> SmallReader;
    struct Case {
        const char* name;
        off_t size;
        bool loads;
    };
    const Case cases[] = {{"cap.bin", 16, true}, {"over.bin", 17, false}};
    for (const Case& c : cases) {
        std::ofstream(path(c.name), std::ios::binary).flush();
        // Extends the empty file to the wanted size: 16 bytes is exactly the cap and loads, 17 is
        // refused.
        ASSERT_EQ(truncate(path(c.name).c_str(), c.size), 0);
        SmallReader r;
        testing::internal::CaptureStdout();
        EXPECT_EQ(r.Load(path(c.name)), c.loads) << c.name;
        const std::string trace = testing::internal::GetCapturedStdout();
        EXPECT_EQ(r.getBuffer().size(), c.loads ? size_t(c.size) : 0u) << c.name;
        if (!c.loads) {
            EXPECT_NE(trace.find(path(c.name) + " holds 17 bytes, more than the 16"), std::string::npos) << trace;
        }
    }

    std::ofstream(path("huge.bin"), std::ios::binary).flush();
    // The cast keeps the shift out of 32-bit int, where 64 << 30 (64 GiB) would overflow.
    ASSERT_EQ(truncate(path("huge.bin").c_str(), off_t(64) << 30), 0);
    // Both start with values that a reset would change, so a Load that cleared them before
    // refusing would be noticed.
    std::vector<uint8_t> data(3, 7);
    unsigned position = 2;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(BinaryAccess::LoadDiskFile::Load(path("huge.bin"), data, position));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(data, std::vector<uint8_t>(3, 7));
    EXPECT_EQ(position, 2u);
}

} // namespace
