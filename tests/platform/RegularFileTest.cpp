// Files opened to be read are regular files only: the device's own readers
// refuse a named pipe, a link to the zero device or a folder at once, and a
// whole-file read takes no more than the file's size and its reader's cap.
#include "PKM/JSonFile.h"
#include "PKM/MetaInfo.h"
#include "Selk/BaseUtils.h"
#include "Selk/BlitBuffer.h"
#include "Selk/RegularFile.h"

#include <gtest/gtest.h>

#include "ScratchDir.h"
#include "SpecialFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

void writeText(const std::string& path, const std::string& text)
{
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

TEST(RegularFile, ReadersRefuseWhatIsNotARegularFileWithoutBlocking)
{
    scratch::ScratchDir dir("sbregular");
    struct Reader {
        const char* name;
        const char* file;
        std::function<bool(const std::string& folder, const char** why)> read;
    };
    auto stream = [](const char* mode) {
        return [mode](const std::string& folder, const char** why) {
            FILE* f = FopenRegularFile((folder + "/f").c_str(), mode, why);
            if (f)
                fclose(f);
            return f != nullptr;
        };
    };
    const Reader readers[] = {
        {"FopenRegularFile r", "f", stream("r")},
        {"FopenRegularFile rb+", "f", stream("rb+")},
        {"FopenRegularFile a", "f", stream("a")},
        {"ReadRegularFile", "f",
         [](const std::string& folder, const char** why) {
             std::string bytes = "stale";
             const bool read = ReadRegularFile((folder + "/f").c_str(), &bytes, 100, why);
             return read || !bytes.empty();
         }},
        {"ReadRegularFile into the caller's room", "f",
         [](const std::string& folder, const char** why) {
             std::string room;
             size_t got = 0;
             bool asked = false;
             const bool read = ReadRegularFile(
                 (folder + "/f").c_str(), 100,
                 [&](size_t size) {
                     asked = true;
                     room.resize(size);
                     return &room[0];
                 },
                 &got, why);
             return read || asked || got != 0;
         }},
        {"CJSonFile::Read", "f",
         [](const std::string& folder, const char**) {
             PKM::CJSonFile json(folder + "/f", 0);
             return json.Read();
         }},
        {"CMetaInfo", "meta.inf",
         [](const std::string& folder, const char**) {
             return !PKM::CMetaInfo(folder + "/").GetPartNumber().empty();
         }},
        {"CBlitBuffer::createFromPng", "f",
         [](const std::string& folder, const char**) {
             Quorvel::Selk::CBlitBuffer picture;
             return picture.createFromPng(folder + "/f");
         }},
        {"ReadVersionFromMeta", "meta.inf",
         [](const std::string& folder, const char**) {
             return Quorvel::Selk::BaseUtils::ReadVersionFromMeta(folder + "/") != "0";
         }},
    };
    for (const special::Kind& kind : special::kKinds) {
        for (const Reader& reader : readers) {
            const std::string path = dir.path() + "/" + reader.file;
            ASSERT_TRUE(kind.make(path)) << kind.name;
            const char* why = nullptr;
            testing::internal::CaptureStderr();
            bool blocked = false;
            const bool read = special::runBounded(path, [&] { return reader.read(dir.path(), &why); }, &blocked);
            const std::string said = testing::internal::GetCapturedStderr();
            EXPECT_FALSE(blocked) << reader.name << " on a " << kind.name;
            EXPECT_FALSE(read) << reader.name << " on a " << kind.name;
            if (why) {
                // A stream opened to write refuses a link before it asks
                // what the link leads to.
                EXPECT_TRUE(why == kNotARegularFile || why == kNotAFileOfItsOwn)
                    << reader.name << " on a " << kind.name << ": " << why;
            } else {
                EXPECT_NE(said.find(path + ": not a regular file"), std::string::npos)
                    << reader.name << " on a " << kind.name << ": " << said;
            }
            std::remove(path.c_str());
        }
    }
}

TEST(RegularFile, WholeFileReadsStopAtTheCapAndAtTheSize)
{
    scratch::ScratchDir dir("sbregular");
    const std::string path = dir.path() + "/f";
    writeText(path, "0123456789");
    std::string bytes;
    const char* why = "stale";
    EXPECT_TRUE(ReadRegularFile(path.c_str(), &bytes, 10, &why));
    EXPECT_EQ(bytes, "0123456789");
    EXPECT_EQ(why, nullptr);
    EXPECT_FALSE(ReadRegularFile(path.c_str(), &bytes, 9, &why));
    EXPECT_TRUE(bytes.empty());
    EXPECT_STREQ(why, "larger than its reader takes");

    // A missing file is no fault to report: no reason is given.
    why = "stale";
    EXPECT_FALSE(ReadRegularFile((path + "x").c_str(), &bytes, 10, &why));
    EXPECT_EQ(why, nullptr);

    size_t size = 0;
    const int fd = OpenRegularFile(path.c_str(), O_RDONLY, &size, nullptr);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(size, 10u);
    close(fd);

    // Appending creates a missing file, as fopen does.
    FILE* f = FopenRegularFile((dir.path() + "/new.log").c_str(), "a", nullptr);
    ASSERT_NE(f, nullptr);
    fclose(f);
}

// A reader may read a file into room of its own, made once the size is
// known; a descriptor or stream kept for later use is left blocking, with
// the status flags it was opened with.
TEST(RegularFile, ReadsIntoTheCallersRoomAndKeptDescriptorsBlock)
{
    scratch::ScratchDir dir("sbregular");
    const std::string path = dir.path() + "/f";
    writeText(path, "0123456789");
    std::vector<char> room;
    size_t asked = 0, got = 99;
    const char* why = "stale";
    const auto makeRoom = [&](size_t size) {
        asked = size;
        room.assign(size, 'x');
        return room.data();
    };
    EXPECT_TRUE(ReadRegularFile(path.c_str(), 10, makeRoom, &got, &why));
    EXPECT_EQ(asked, 10u);
    EXPECT_EQ(std::string(room.data(), got), "0123456789");
    EXPECT_EQ(why, nullptr);

    // No room made: a failure with its reason, nothing read.
    EXPECT_FALSE(ReadRegularFile(path.c_str(), 10, [](size_t) { return static_cast<char*>(nullptr); }, &got, &why));
    EXPECT_EQ(got, 0u);
    EXPECT_NE(why, nullptr);
    // Over the cap: refused before any room is asked for.
    asked = 0;
    EXPECT_FALSE(ReadRegularFile(path.c_str(), 9, makeRoom, &got, &why));
    EXPECT_EQ(asked, 0u);
    EXPECT_STREQ(why, "larger than its reader takes");

    const int fd = OpenRegularFile(path.c_str(), O_WRONLY | O_APPEND, nullptr, nullptr);
    ASSERT_GE(fd, 0);
    const int flags = fcntl(fd, F_GETFL);
    EXPECT_EQ(flags & O_NONBLOCK, 0);
    EXPECT_NE(flags & O_APPEND, 0);
    close(fd);
    FILE* stream = FopenRegularFile(path.c_str(), "r", nullptr);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(fcntl(fileno(stream), F_GETFL) & O_NONBLOCK, 0);
    fclose(stream);
}

// A file opened to be written in place is written where its name lies: a
// link at the name (to a file elsewhere, to a file beside it, to nothing
// yet, to a folder) and a file with another name (a hard link) are refused,
// their targets left as they were and a dangling link's target not made.
// Reading still follows links.
TEST(RegularFile, WritersFollowNoLinkAndTakeNoFileWithOtherNames)
{
    scratch::ScratchDir dir("sbregular");
    ASSERT_EQ(mkdir(dir.path("outside").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.path("folder").c_str(), 0755), 0);
    writeText(dir.path("outside/x.txt"), "outside");
    writeText(dir.path("folder/Book.dat"), "progress");
    const auto contentOf = [](const std::string& path) {
        std::string bytes;
        ReadRegularFile(path.c_str(), &bytes, 100, nullptr);
        return bytes;
    };
    struct Case {
        const char* kind;
        std::function<int(const std::string& name)> make;
        std::string target;   // what must stay as it was ("" when nothing)
        std::string before;
    };
    const Case cases[] = {
        {"link to a file outside",
         [&](const std::string& name) { return symlink(dir.path("outside/x.txt").c_str(), name.c_str()); },
         dir.path("outside/x.txt"), "outside"},
        {"link to a file beside it", [&](const std::string& name) { return symlink("Book.dat", name.c_str()); },
         dir.path("folder/Book.dat"), "progress"},
        {"dangling link",
         [&](const std::string& name) { return symlink(dir.path("outside/made.txt").c_str(), name.c_str()); },
         dir.path("outside/made.txt"), ""},
        {"link to a folder",
         [&](const std::string& name) { return symlink(dir.path("outside").c_str(), name.c_str()); }, "", ""},
        {"hard link", [&](const std::string& name) { return link(dir.path("outside/x.txt").c_str(), name.c_str()); },
         dir.path("outside/x.txt"), "outside"},
    };
    struct Writer {
        const char* name;
        std::function<bool(const std::string& path, const char** why)> write;
    };
    auto stream = [](const char* mode) {
        return [mode](const std::string& path, const char** why) {
            FILE* f = FopenRegularFile(path.c_str(), mode, why);
            if (!f)
                return false;
            const bool wrote = fputs("written", f) >= 0;
            return fclose(f) == 0 && wrote;
        };
    };
    const Writer writers[] = {
        {"FopenRegularFile a", stream("a")},
        {"FopenRegularFile r+", stream("r+")},
        {"OpenRegularFile O_WRONLY | O_APPEND | O_CREAT",
         [](const std::string& path, const char** why) {
             const int fd = OpenRegularFile(path.c_str(), O_WRONLY | O_APPEND | O_CREAT, nullptr, why);
             if (fd < 0)
                 return false;
             const bool wrote = write(fd, "written", 7) == 7;
             return close(fd) == 0 && wrote;
         }},
    };
    const std::string name = dir.path("folder/CommonLog");
    for (const Case& c : cases) {
        for (const Writer& writer : writers) {
            SCOPED_TRACE(std::string(writer.name) + " on a " + c.kind);
            ASSERT_EQ(c.make(name), 0);
            const char* why = nullptr;
            EXPECT_FALSE(writer.write(name, &why));
            EXPECT_EQ(why, kNotAFileOfItsOwn) << (why ? why : "no reason");
            if (!c.before.empty()) {
                EXPECT_EQ(contentOf(c.target), c.before);
            } else if (!c.target.empty()) {
                EXPECT_NE(access(c.target.c_str(), F_OK), 0);
            }
            std::remove(name.c_str());
        }
    }
    // The same names read through their links.
    ASSERT_EQ(symlink(dir.path("outside/x.txt").c_str(), name.c_str()), 0);
    std::string bytes;
    EXPECT_TRUE(ReadRegularFile(name.c_str(), &bytes, 100, nullptr));
    EXPECT_EQ(bytes, "outside");
}


} // namespace
