#include "GEBase/BinaryAccess.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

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
    EXPECT_EQ(readRaw("one.bin"), std::string("\x07\0\0\0", 4));

    Writer s;
    s << std::string("abc") << 0x01020304 << std::string() << static_cast<unsigned char>(9) << std::string("four");
    const char expected[] = "\x03\0\0\0abc\0\x04\x03\x02\x01\0\0\0\0\x09\0\0\0\x04\0\0\0four";
    ASSERT_TRUE(s.Save(path("s.bin")));
    EXPECT_EQ(readRaw("s.bin"), std::string(expected, sizeof expected - 1));

    // Growing past 512 bytes takes the next step.
    Writer big;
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
    EXPECT_EQ(system(("test $(ls '" + mDir + "' | wc -l) -eq 2").c_str()), 0);
    EXPECT_EQ(readRaw("keep.bin"), std::string("\x01\0\0\0", 4));
}

} // namespace
