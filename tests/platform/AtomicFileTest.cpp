/*
 * Opens streams with fopenAtomic and compares what the target path holds before and after they are
 * closed. Until fcloseAtomic returns 0 a reader of the path still gets the old contents, and
 * fabortAtomic or the death of the writer leaves them in place. Each test starts from the
 * fixture's scratch folder with one file in it, so contents and file count together show whether a
 * write was committed or left something behind.
 */
#include "Selk/AtomicFile.h"

#include <gtest/gtest.h>
#include "ScratchDir.h"

#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Names that start with a dot are skipped, "." and ".." among them, and a folder that cannot be
// opened counts as 0.
int countFiles(const std::string& dir)
{
    int n = 0;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

class AtomicFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir + "/Book.dat";
        std::ofstream(path) << "old contents";
    }
    scratch::ScratchDir scratchDir{"sbatomic"};
    // Members are initialised in the order they are declared, so scratchDir has to stand above
    // dir, which asks it for its path.
    std::string dir = scratchDir.path(), path;
};

TEST_F(AtomicFile, CloseCommitsTheNewContents)
{
    FILE* f = fopenAtomic(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("new", f);
    EXPECT_EQ(readAll(path), "old contents");
    EXPECT_EQ(fcloseAtomic(f), 0);
    EXPECT_EQ(readAll(path), "new");
    EXPECT_EQ(countFiles(dir), 1);
}

TEST_F(AtomicFile, AppendKeepsTheOldContents)
{
    FILE* f = fopenAtomic(path.c_str(), "ab");
    ASSERT_NE(f, nullptr);
    fputs(" and more", f);
    EXPECT_EQ(fcloseAtomic(f), 0);
    EXPECT_EQ(readAll(path), "old contents and more");
}

TEST_F(AtomicFile, AWriterThatDiesBeforeCommitLeavesTheOldFileWhole)
{
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit alone, so it runs no destructors of the fixture and never
    // reaches the parent's checks. Status 3 tells a failed open from the intended end.
    if (child == 0) {
        FILE* f = fopenAtomic(path.c_str(), "wb");
        if (!f)
            _exit(3);
        fputs("half", f);
        // _exit does not flush stdio, so without this "half" would be lost in the buffer and
        // nothing would have been written.
        fflush(f);
        _exit(0); // the process ends before the file is committed
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readAll(path), "old contents");
}

TEST_F(AtomicFile, AbortDropsTheTemporaryFile)
{
    FILE* f = fopenAtomic(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("never", f);
    fabortAtomic(f);
    EXPECT_EQ(readAll(path), "old contents");
    EXPECT_EQ(countFiles(dir), 1);
}

TEST_F(AtomicFile, UnwritableFolderGivesNull)
{
    EXPECT_EQ(fopenAtomic((dir + "/no/such/dir/file").c_str(), "wb"), nullptr);
    EXPECT_EQ(fopenAtomic(nullptr, "wb"), nullptr);
    EXPECT_EQ(fopenAtomic(path.c_str(), nullptr), nullptr);
}

TEST_F(AtomicFile, ANewFileTakesTheUmaskAndAReplacedOneKeepsItsMode)
{
    struct Case {
        mode_t umask;
        mode_t oldMode;  // 0: no file before
        mode_t expected;
    };
    const Case cases[] = {{022, 0, 0644}, {077, 0, 0600}, {002, 0, 0664}, {022, 0640, 0640}, {077, 0664, 0664}};
    for (const Case& c : cases) {
        std::string target = dir + "/mode.dat";
        unlink(target.c_str());
        if (c.oldMode) {
            std::ofstream(target) << "old";
            chmod(target.c_str(), c.oldMode);
        }
        // The umask belongs to the whole process, so it is put back right after the open. A new
        // file gets 0666 without the masked bits, 0644 under 022; a replaced 0664 file stays 0664
        // even under 077.
        mode_t saved = umask(c.umask);
        FILE* f = fopenAtomic(target.c_str(), "wb");
        umask(saved);
        ASSERT_NE(f, nullptr);
        fputs("new", f);
        ASSERT_EQ(fcloseAtomic(f), 0);
        struct stat st;
        ASSERT_EQ(stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, c.expected) << std::oct << "umask " << c.umask << ", old mode " << c.oldMode;
    }
}

TEST_F(AtomicFile, ReadModeOpensTheFileItself)
{
    FILE* f = fopenAtomic(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char buffer[16] = {};
    EXPECT_EQ(fread(buffer, 1, 3, f), 3u);
    EXPECT_EQ(fcloseAtomic(f), 0);
    EXPECT_EQ(std::string(buffer), "old");
}

} // namespace
