#include "GEBase/BinaryAccess.h"
#include "GEBase/File.h"
#include "GEBase/XmlFile.h"
#include "GEBase/xpl/xplext_file.h"
#include "Selk/RegularFile.h"
#include "Selk/SystemData.h"
#include "SpecialFiles.h"
#include "TestFiles.h"

#include <tinyxml.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(FilePath, SiblingTakesTheExtensionOfTheLastComponentOnly)
{
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"Data/Book.1/cues.xml", "Data/Book.1/cues.cub"},
        {"Data/Book.1/cues", "Data/Book.1/cues.cub"},
        {"cues", "cues.cub"},
        {"cues.xml", "cues.cub"},
        {"a.b.xml", "a.b.cub"},
        {"Data\\Book.1\\cues", "Data\\Book.1\\cues.cub"},
        {"dir/.hidden", "dir/.cub"},
        {"dir/", "dir/.cub"},
        {"", ".cub"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.out, File::siblingWithExtension(c.in, "cub")) << c.in;
}

// File::openForReading as a yes or no, the descriptor closed again.
bool openedForReading(const char* path)
{
    const int fd = File::openForReading(path);
    if (fd >= 0)
        close(fd);
    return fd >= 0;
}

// Every test gets a fresh folder under the build tree.
class FileTest : public ::testing::Test {
protected:
    void SetUp() override { mDir = freshTestFolder("file"); }

    std::string path(const std::string& name) const { return mDir + "/" + name; }

    void writeRaw(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }

    std::string readRaw(const std::string& name) const { return readFileBytes(path(name)); }

    std::string mDir;
};

TEST(FilePath, CheckFilePathFoldsParentFolders)
{
    struct Case {
        const char* in;
        bool ok;
        const char* out;
    };
    const Case cases[] = {
        {"x/a/b/../c", true, "x/a/c"},
        {"a/../b", true, "a/../b"},       // "../" starts too early
        {"ab/../c", true, "ab/../c"},     // no slash before the folder name
        {"x/a/../../b", true, "x/../b"},
        {"data/x/../y.txt", true, "data/y.txt"},
        {"data/a/b/../../y", true, "data/y"},
        {"data\\x.txt", false, "data\\x.txt"},
        {"plain.txt", true, "plain.txt"},
        {"", true, ""},
    };
    for (const Case& c : cases) {
        std::string p = c.in;
        EXPECT_EQ(File::checkFilePath(p, File::kCheckAll), c.ok) << c.in;
        EXPECT_EQ(p, c.out) << c.in;
    }
    std::string slashes = "x\\a\\b\\..\\c";
    EXPECT_TRUE(File::checkFilePath(slashes, 0));
    EXPECT_EQ(slashes, "x/a/c");
}

TEST_F(FileTest, ReadingOpensTheNormalisedPath)
{
    mkdir(path("data").c_str(), 0755);
    writeRaw("data/y.txt", "y");
    File f;
    EXPECT_TRUE(f.open(path("data/x/../y.txt").c_str(), "rb"));
    EXPECT_EQ(f.readChar(), 'y');
    EXPECT_FALSE(f.open((mDir + "\\data/y.txt").c_str(), "rb"));
    EXPECT_FALSE(f.isOpened());
    EXPECT_EQ(f.close(), 0);
}

TEST_F(FileTest, WritingIsAtomicAndTakesThePathUnchanged)
{
    mkdir(path("sub").c_str(), 0755);
    writeRaw("old.bin", "old contents");
    {
        File f(path("sub/../old.bin").c_str(), "wb");
        ASSERT_TRUE(f.isOpened());
        f.write("new", 1, 3);
        // Nothing replaces the old file before the close.
        EXPECT_EQ(readRaw("old.bin"), "old contents");
        EXPECT_EQ(f.close(), 1);
    }
    EXPECT_EQ(readRaw("old.bin"), "new");

    File bad;
    EXPECT_FALSE(bad.open(path("missing/x.bin").c_str(), "wb"));
}

TEST_F(FileTest, OpenClosesThePreviousFileEvenWhenTheSecondFails)
{
    writeRaw("a.bin", "a");
    File f(path("a.bin").c_str(), "rb");
    ASSERT_TRUE(f.isOpened());
    EXPECT_FALSE(f.open(path("none.bin").c_str(), "rb"));
    EXPECT_FALSE(f.isOpened());
}

TEST_F(FileTest, AFolderDoesNotOpenAsAFile)
{
    // Its size would read as the largest offset: every whole-file read would
    // ask for that much memory.
    File f(mDir.c_str(), "rb");
    EXPECT_FALSE(f.isOpened());
    std::vector<uint8_t> bytes;
    unsigned position = 0;
    EXPECT_FALSE(BinaryAccess::LoadDiskFile::Load(mDir, bytes, position));
}

TEST_F(FileTest, CallsOnAFileThatDidNotOpenFailWithoutTouchingTheStream)
{
    File f(path("none.bin").c_str(), "rb");
    ASSERT_FALSE(f.isOpened());
    char buffer[8] = "kept";
    EXPECT_EQ(0u, f.read(buffer, 1, sizeof buffer));
    EXPECT_EQ(0u, f.write(buffer, 1, 4));
    EXPECT_EQ(0u, f.write(std::string("text")));
    EXPECT_EQ(-1, f.seek(0, SEEK_SET));
    EXPECT_EQ(-1, f.tell());
    EXPECT_NE(0, f.eof());
    EXPECT_NE(0, f.error());
    EXPECT_EQ(nullptr, f.gets(buffer, sizeof buffer));
    EXPECT_EQ("", f.getString(buffer, sizeof buffer));
    EXPECT_STREQ("kept", buffer);
}

TEST_F(FileTest, StringRoundTrip)
{
    {
        File f(path("s.bin").c_str(), "wb");
        EXPECT_EQ(f.write(std::string("hi")), 4u);
        EXPECT_EQ(f.write(std::string()), 2u);
        f.write(std::string("last"));
    }
    const char expected[] = "\x03\0\0\0hi\0\x01\0\0\0\0\x05\0\0\0last\0";
    EXPECT_EQ(readRaw("s.bin"), std::string(expected, sizeof expected - 1));

    File f(path("s.bin").c_str(), "rb");
    EXPECT_EQ(f.readStdString(), "hi");
    EXPECT_EQ(f.readStdString(), "");
    EXPECT_EQ(f.readStdString(), "last");
    EXPECT_EQ(f.readStdString(), ""); // at the end
}

TEST_F(FileTest, StoredLengthPastTheEndGivesAnEmptyString)
{
    writeRaw("zero.bin", std::string("\0\0\0\0", 4));
    writeRaw("long.bin", std::string("\xF0\xFF\xFF\x7F" "abc", 7));
    writeRaw("nonul.bin", std::string("\x03\0\0\0abc", 7));
    File f(path("zero.bin").c_str(), "rb");
    EXPECT_EQ(f.readStdString(), "");
    f.open(path("long.bin").c_str(), "rb");
    EXPECT_EQ(f.readStdString(), "");
    f.open(path("nonul.bin").c_str(), "rb");
    EXPECT_EQ(f.readStdString(), "abc");
}

TEST_F(FileTest, TypedReadsGiveZeroAtTheEnd)
{
    int32_t i = -7;
    float fl = 1.5f;
    double d = 2.25;
    std::string bytes(reinterpret_cast<char*>(&i), 4);
    bytes += std::string(reinterpret_cast<char*>(&fl), 4) + std::string(reinterpret_cast<char*>(&d), 8) + "\x34\x12\xFE";
    writeRaw("v.bin", bytes);
    File f(path("v.bin").c_str(), "rb");
    EXPECT_EQ(f.readInt(), -7);
    EXPECT_EQ(f.readFloat(), 1.5f);
    EXPECT_EQ(f.readDouble(), 2.25);
    EXPECT_EQ(f.readUShort(), 0x1234);
    EXPECT_EQ(f.readShort(), 0); // one byte left
    EXPECT_EQ(f.readUInt(), 0u);
}

TEST_F(FileTest, NextLineSkipsComments)
{
    writeRaw("t.txt", "// comment\nfirst\n/skip\nsecond");
    File f(path("t.txt").c_str(), "r");
    std::unique_ptr<char[]> a(f.getNextLine());
    ASSERT_TRUE(a);
    EXPECT_STREQ(a.get(), "first\n");
    std::unique_ptr<char[]> b(f.getNextLine());
    EXPECT_STREQ(b.get(), "second");
    EXPECT_EQ(f.getNextLine(), nullptr);
    File closed;
    EXPECT_EQ(closed.getNextLine(), nullptr);
}

TEST_F(FileTest, ReadFile2BufReadsTheRest)
{
    writeRaw("empty.bin", "");
    writeRaw("data.bin", "0123456789");
    File::FBuffer buffer;
    File f(path("empty.bin").c_str(), "rb");
    EXPECT_FALSE(f.readFile2Buf(&buffer));
    EXPECT_EQ(buffer.text, nullptr);

    f.open(path("data.bin").c_str(), "rb");
    EXPECT_EQ(f.getFileSize(), 10);
    f.seek(4, SEEK_SET);
    ASSERT_TRUE(f.readFile2Buf(&buffer));
    EXPECT_EQ(buffer.length, 6u);
    EXPECT_STREQ(buffer.text, "456789");
    File::releaseFileBuf(&buffer);
    EXPECT_EQ(buffer.text, nullptr);
    EXPECT_EQ(buffer.length, 0u);

    ASSERT_TRUE(f.readFile2Buf(&buffer)); // at the end of a non-empty file
    EXPECT_EQ(buffer.length, 0u);
    EXPECT_STREQ(buffer.text, "");
    File::releaseFileBuf(&buffer);

    File closed;
    EXPECT_FALSE(closed.readFile2Buf(&buffer));
}

// A small file takes one read; one that fills the first read's room is read
// on by its size. Sizes around that room and past it come back whole.
TEST_F(FileTest, ReadWholeFileAroundItsFirstReadRoom)
{
    for (size_t size : {size_t(0), size_t(1), size_t(16383), size_t(16384), size_t(16385), size_t(100000)}) {
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(i * 7 + i / 251);
        const std::string name = "whole" + std::to_string(size) + ".bin";
        writeRaw(name.c_str(), bytes);
        std::string got = "stale";
        ASSERT_TRUE(File::readWholeFile(path(name).c_str(), &got)) << size;
        EXPECT_EQ(bytes, got) << size;
    }
    std::string got = "stale";
    EXPECT_FALSE(File::readWholeFile(path("missing.bin").c_str(), &got));
    EXPECT_FALSE(File::readWholeFile(mDir.c_str(), &got)) << "a folder is not a file";
    EXPECT_TRUE(got.empty());

    // Paths are checked as every file access checks them: "dir/../" folds
    // (here over a folder that does not exist), a backslash is refused.
    ASSERT_TRUE(File::readWholeFile(path("nowhere/../whole1.bin").c_str(), &got));
    EXPECT_EQ(1u, got.size());
    EXPECT_FALSE(File::readWholeFile((mDir + "\\whole1.bin").c_str(), &got));
    EXPECT_FALSE(File::readWholeFile(path("nowhere\\..\\whole1.bin").c_str(), &got));
}

TEST_F(FileTest, ExistenceAndStat)
{
    writeRaw("e.txt", "e");
    EXPECT_TRUE(File::isFileExist(path("e.txt").c_str()));
    EXPECT_TRUE(File::isFileExist(path("x/../e.txt").c_str()));
    EXPECT_FALSE(File::isFileExist(path("f.txt").c_str()));
    EXPECT_FALSE(File::isFileExist(nullptr));
    EXPECT_FALSE(File::isFileExist((mDir + "\\e.txt").c_str()));

    struct stat info;
    ASSERT_EQ(stat(path("e.txt").c_str(), &info), 0);
    unsigned modify = 0, change = 0;
    EXPECT_TRUE(File::getFileStat(path("e.txt").c_str(), nullptr, &modify, &change));
    EXPECT_EQ(modify, static_cast<unsigned>(info.st_mtime));
    EXPECT_EQ(change, static_cast<unsigned>(info.st_ctime));
    EXPECT_FALSE(File::getFileStat(path("f.txt").c_str(), &modify, nullptr, nullptr));
}

// Relative names resolve in the title's folder (the working folder): one
// whose ".." parts reach above it is refused, wherever the folding stops.
TEST(FilePath, RelativePathsThatClimbAboveTheirStartAreRefused)
{
    struct Case {
        const char* in;
        bool ok;
    };
    const Case cases[] = {
        {"../x.png", false},
        {"../../../../../../../../../../home/player/other.png", false},
        {"a/../../x", false},
        {"Data/../../x", false},
        {"Data/Sample/../../../x", false},
        {"./../x", false},
        {"..", false},
        // The folding takes the empty or "." part for the folder a ".."
        // cancels: what is opened, Data/../x, stays inside.
        {"Data//../../x", true},
        {"Data/./../../x", true},
        {"x/a/../../b", true},   // folds to x/../b: still inside
        {"Data/../Data/x.png", true},
        {"Data/..", true},
        {"./Data/x.png", true},
        {"Data//Sample/x.png", true},
        {"Data/..x/y", true},    // a name that starts with two dots
        {"/abs/../../x", true},  // absolute: the title's own folders outside it
        {"", true},
    };
    for (const Case& c : cases) {
        std::string p = c.in;
        testing::internal::CaptureStdout();
        EXPECT_EQ(File::checkFilePath(p, File::kCheckAll), c.ok) << c.in;
        const std::string trace = testing::internal::GetCapturedStdout();
        if (!c.ok) {
            EXPECT_NE(trace.find("climbs out of the title folder"), std::string::npos) << c.in << ": " << trace;
        }
    }
}

// Every reader of the module over the one check: a real named pipe, a link
// to the zero device and a folder in a content file's place are refused at
// once; the pipe and the device with a trace line that names the file.
TEST_F(FileTest, ReadersRefuseWhatIsNotARegularFile)
{
    struct Reader {
        const char* name;
        bool (*read)(const std::string& path);
        bool writes = false;
    };
    const Reader readers[] = {
        {"File::open rb", [](const std::string& p) { return File(p.c_str(), "rb").isOpened(); }},
        {"File::open a", [](const std::string& p) { return File(p.c_str(), "a").isOpened(); }, true},
        {"File::readWholeFile",
         [](const std::string& p) {
             std::string bytes;
             return File::readWholeFile(p.c_str(), &bytes);
         }},
        {"File::openForReading", [](const std::string& p) { return openedForReading(p.c_str()); }},
        {"LoadXmlFile",
         [](const std::string& p) {
             TiXmlDocument doc;
             return LoadXmlFile(doc, p.c_str());
         }},
        {"_xplext_freadall",
         [](const std::string& p) {
             char* text = _xplext_freadall(p.c_str(), nullptr);
             free(text);
             return text != nullptr;
         }},
    };
    for (const special::Kind& kind : special::kKinds) {
        for (const Reader& reader : readers) {
            // A name of its own: the same refusal twice in a row is traced once.
            const std::string file = path(std::string("Backdrop-") + std::to_string(&reader - readers) + ".png");
            ASSERT_TRUE(kind.make(file)) << kind.name;
            testing::internal::CaptureStdout();
            bool blocked = false;
            const bool read = special::runBounded(file, [&] { return reader.read(file); }, &blocked);
            const std::string trace = testing::internal::GetCapturedStdout();
            EXPECT_FALSE(blocked) << reader.name << " on a " << kind.name;
            EXPECT_FALSE(read) << reader.name << " on a " << kind.name;
            // A folder is left to the caller's own line, as a missing file is.
            // A writer refuses a link before it asks what the link leads to.
            const bool link = strcmp(kind.name, "link to /dev/zero") == 0;
            const std::string line = file + (reader.writes ? " cannot be written: " : " cannot be read: ") +
                                     (reader.writes && link ? kNotAFileOfItsOwn : kNotARegularFile);
            if (strcmp(kind.name, "folder") != 0) {
                EXPECT_NE(trace.find(line), std::string::npos) << reader.name << " on a " << kind.name << ": " << trace;
            }
            std::remove(file.c_str());
        }
    }

    // The same refusal asked for again, as a failed image is every frame,
    // is not traced again until another comes between.
    const std::string pipe = path("again.png");
    ASSERT_TRUE(special::makePipe(pipe));
    std::string bytes;
    testing::internal::CaptureStdout();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(File::readWholeFile(pipe.c_str(), &bytes));
    const std::string trace = testing::internal::GetCapturedStdout();
    EXPECT_EQ(trace.find(pipe), trace.rfind(pipe)) << trace;
    EXPECT_NE(trace.find(pipe), std::string::npos) << trace;
}

// Content reaches files by names relative to the title's folder; a file
// beside the title (another title, the players' folders) stays out of reach
// however the name climbs, while the title's own folders named by absolute
// paths still open.
TEST_F(FileTest, NamesCannotClimbOutOfTheTitleFolder)
{
    mkdir(path("title").c_str(), 0755);
    mkdir(path("title/Data").c_str(), 0755);
    writeRaw("title/Data/inside.png", "in");
    writeRaw("outside.png", "out");
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir(path("title").c_str()), 0);
    std::string bytes;
    testing::internal::CaptureStdout();
    const bool climbed = File::readWholeFile("Data/../../outside.png", &bytes);
    const bool opened = File("../outside.png", "rb").isOpened();
    const bool exists = File::isFileExist("Data/x/../../../outside.png");
    const bool descriptor = openedForReading("Data/../x/../../outside.png");
    const std::string trace = testing::internal::GetCapturedStdout();
    const bool inside = File::readWholeFile("Data/x/../../Data/inside.png", &bytes);
    const std::string insideBytes = bytes;
    const bool absolute = File::readWholeFile(path("outside.png").c_str(), &bytes);
    ASSERT_EQ(chdir(saved), 0);

    EXPECT_FALSE(climbed);
    EXPECT_FALSE(opened);
    EXPECT_FALSE(exists);
    EXPECT_FALSE(descriptor);
    EXPECT_NE(trace.find("../outside.png climbs out of the title folder"), std::string::npos) << trace;
    EXPECT_TRUE(inside);
    EXPECT_EQ(insideBytes, "in");
    EXPECT_TRUE(absolute);
    EXPECT_EQ(bytes, "out");
}

// open() stops at a name's first NUL: a name that climbs before it and
// folds back after it must not pass (the bytes are a fuzzer's find).
TEST(FilePath, ANameHoldingANulIsRefused)
{
    const std::string climbing("Dat/...././../../^a/../..\0\0\0.D../x/./../.././p/x//./\xaf..", 55);
    const std::string names[] = {climbing, std::string("Data/in.txt\0.png", 16)};
    for (const std::string& name : names) {
        std::string path = name;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(File::checkFilePath(path, File::kCheckAll));
        const std::string trace = testing::internal::GetCapturedStdout();
        EXPECT_NE(trace.find("holding a NUL is refused"), std::string::npos) << trace;
    }
}

// A running title's folder with a player's folder beside it, a folder
// outside both, and links from the title to the outside folder and a file
// in it. The title runs in its folder as it does on the device.
class TitleFolderTest : public FileTest {
protected:
    void SetUp() override
    {
        FileTest::SetUp();
        char real[PATH_MAX];
        ASSERT_NE(realpath(mDir.c_str(), real), nullptr);
        mDir = real;
        for (const char* folder : {"title", "title/Data", "outside", "players", "players/1", "players/2"})
            ASSERT_EQ(mkdir(path(folder).c_str(), 0755), 0) << folder;
        writeRaw("title/Data/in.txt", "in");
        writeRaw("outside/x.txt", "outside");
        writeRaw("players/1/Book.dat", "mine");
        writeRaw("players/2/Book.dat", "theirs");
        ASSERT_EQ(symlink(path("outside").c_str(), path("title/Data/Linked").c_str()), 0);
        ASSERT_EQ(symlink(path("outside/x.txt").c_str(), path("title/Data/x-link.txt").c_str()), 0);
        ASSERT_NE(getcwd(mSaved, sizeof mSaved), nullptr);
        ASSERT_EQ(chdir(path("title").c_str()), 0);
        File::setRootPath(path("title").c_str());
        Quorvel::Selk::CSystemData::Instance().SetPlayerRoot(path("players"));
        Quorvel::Selk::CSystemData::Instance().SetPlayer(1);
    }

    void TearDown() override
    {
        File::setRootPath("");
        Quorvel::Selk::CSystemData::Instance().SetPlayerRoot("./");
        EXPECT_EQ(chdir(mSaved), 0);
    }

    char mSaved[PATH_MAX] = "";
};

TEST_F(TitleFolderTest, ContentReadsStayInTheTitleOrThePlayersFolder)
{
    struct Case {
        std::string name;
        bool read;
    };
    const Case cases[] = {
        {"Data/in.txt", true},
        {path("title/Data/in.txt"), true},
        {path("players/1/Book.dat"), true},
        // Links are the title's own: copies of a title are made of them.
        {"Data/Linked/x.txt", true},
        {"Data/x-link.txt", true},
        {path("outside/x.txt"), false},
        {path("title/../outside/x.txt"), false},
        {path("title/Data/../../outside/x.txt"), false},
        {"/../" + path("outside/x.txt"), false},
        {path("players/2/Book.dat"), false},
        {path("titleother/x.txt"), false},
        {"/", false},
    };
    testing::internal::CaptureStdout();
    for (const Case& c : cases) {
        std::string bytes;
        EXPECT_EQ(File::readWholeFile(c.name.c_str(), &bytes), c.read) << c.name;
        EXPECT_EQ(File(c.name.c_str(), "rb").isOpened(), c.read) << c.name;
        EXPECT_EQ(File::isFileExist(c.name.c_str()), c.read) << c.name;
        EXPECT_EQ(openedForReading(c.name.c_str()), c.read) << c.name;
    }
    const std::string trace = testing::internal::GetCapturedStdout();
    for (const char* refused : {"outside/x.txt", "players/2/Book.dat", "titleother/x.txt"}) {
        const std::string line = path(refused) + " lies outside the title folder: refused";
        EXPECT_NE(trace.find(line), std::string::npos) << trace;
    }

    // Without a running title (the tests of single readers) absolute names
    // are not judged.
    File::setRootPath("");
    std::string bytes;
    EXPECT_TRUE(File::readWholeFile(path("outside/x.txt").c_str(), &bytes));
}

// The title's folder is folded once, when it is set, and the player's
// folder again whenever the player changes: the answers are those of a
// fresh check.
TEST_F(TitleFolderTest, ReadsFollowTheTitleFolderAsSetAndTheCurrentPlayer)
{
    std::string bytes;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(File::readWholeFile(path("players/1/Book.dat").c_str(), &bytes));
    EXPECT_FALSE(File::readWholeFile(path("players/2/Book.dat").c_str(), &bytes));
    Quorvel::Selk::CSystemData::Instance().SetPlayer(2);
    EXPECT_FALSE(File::readWholeFile(path("players/1/Book.dat").c_str(), &bytes));
    EXPECT_TRUE(File::readWholeFile(path("players/2/Book.dat").c_str(), &bytes));
    EXPECT_EQ(bytes, "theirs");

    // A title folder named with "." and ".." parts is the folder they lead to.
    File::setRootPath((path("title/Data/..") + "/./").c_str());
    EXPECT_TRUE(File::readWholeFile(path("title/Data/in.txt").c_str(), &bytes));
    EXPECT_FALSE(File::readWholeFile(path("title/../outside/x.txt").c_str(), &bytes));
    EXPECT_FALSE(File::readWholeFile(path("titleother/x.txt").c_str(), &bytes));
    testing::internal::GetCapturedStdout();
}

TEST_F(TitleFolderTest, NothingIsWrittenOutsideTheTitleOrThePlayersFolder)
{
    struct Case {
        const char* mode;
        std::string name;
        bool written;
    };
    const Case cases[] = {
        {"wb", "Data/new.bin", true},
        {"wb", path("title/Data/abs.bin"), true},
        {"a", "Data/log.txt", true},
        {"wb", path("players/1/Book.dat"), true},
        {"a", path("players/1/log.txt"), true},
        // An atomic write replaces the link itself, inside the title.
        {"wb", "Data/x-link.txt", true},
        {"wb", path("outside/new.bin"), false},
        {"wb", "Data/Linked/new.bin", false},
        {"wb", path("title/Data/Linked/new.bin"), false},
        {"wb", "Data/Linked/../new.bin", false},
        {"wb", path("players/2/Book.dat"), false},
        {"wb", "Data/missing/new.bin", false},
        {"wb", "Data/", false},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        File file;
        const bool opened = file.open(c.name.c_str(), c.mode);
        file.write("new", 1, 3);
        file.close();
        const std::string trace = testing::internal::GetCapturedStdout();
        EXPECT_EQ(opened, c.written) << c.mode << " " << c.name;
        if (!c.written) {
            EXPECT_NE(trace.find("writing refused"), std::string::npos) << c.name << ": " << trace;
        }
    }
    // Appending writes into the file in place: a link at its name (to a
    // file outside, to the player's progress file, to nothing yet) or a
    // file with another name is refused, not written through.
    struct Link {
        std::string name;
        std::string target;
        bool hard;
    };
    const Link links[] = {
        {"Data/append-link.txt", path("outside/x.txt"), false},
        {"Data/append-dangling.txt", path("outside/made.txt"), false},
        {"Data/append-hard.txt", path("outside/x.txt"), true},
        {path("players/1/CommonLog"), path("players/1/Book.dat"), false},
    };
    for (const Link& l : links) {
        const char* at = l.name.c_str();
        ASSERT_EQ(l.hard ? link(l.target.c_str(), at) : symlink(l.target.c_str(), at), 0) << at;
        testing::internal::CaptureStdout();
        File file;
        EXPECT_FALSE(file.open(at, "a")) << at;
        file.write("new", 1, 3);
        file.close();
        const std::string trace = testing::internal::GetCapturedStdout();
        EXPECT_NE(trace.find(l.name + " cannot be written: a link or a file with another name"), std::string::npos)
            << trace;
        ASSERT_EQ(unlink(at), 0);
    }

    std::vector<std::string> outside;
    for (const auto& entry : std::filesystem::directory_iterator(path("outside")))
        outside.push_back(entry.path().filename().string());
    EXPECT_EQ(outside, std::vector<std::string>{"x.txt"});
    EXPECT_EQ(readRaw("outside/x.txt"), "outside");
    EXPECT_EQ(readRaw("players/2/Book.dat"), "theirs");
    EXPECT_EQ(readRaw("players/1/Book.dat"), "new");
    EXPECT_EQ(readRaw("title/Data/x-link.txt"), "new");

    // A player whose own folder is a link to the outside folder: what the
    // title writes there would land outside the players' folder.
    ASSERT_EQ(symlink(path("outside").c_str(), path("players/3").c_str()), 0);
    Quorvel::Selk::CSystemData::Instance().SetPlayer(3);
    testing::internal::CaptureStdout();
    for (const char* mode : {"wb", "a"})
        EXPECT_FALSE(File().open(path("players/3/Book.dat").c_str(), mode)) << mode;
    const std::string trace = testing::internal::GetCapturedStdout();
    EXPECT_NE(trace.find("players/3/Book.dat lies outside the title and player folders: writing refused"),
              std::string::npos)
        << trace;
    EXPECT_FALSE(std::filesystem::exists(path("outside/Book.dat")));
}

TEST(FileRoot, RootPathIsCutToItsRoom)
{
    File::setRootPath("Data/");
    EXPECT_STREQ(File::getRootPath(), "Data/");
    std::string longPath(300, 'r');
    testing::internal::CaptureStdout();
    File::setRootPath(longPath.c_str());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(strlen(File::getRootPath()), 254u);
    File::setRootPath("");

    File::enableFileNameCheck(false);
    EXPECT_FALSE(File::isFileNameCheckEnabled());
    File::enableFileNameCheck(true);
    EXPECT_TRUE(File::isFileNameCheckEnabled());
}

} // namespace
