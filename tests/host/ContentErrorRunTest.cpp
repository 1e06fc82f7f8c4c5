// What the terminal shows of a run of the title: the trace goes to the log,
// a book that cannot be shown fails the run with one line naming its file,
// and other errors in the book's files are counted (and fail a --strict run).
#include "HostRunSupport.h"
#include "SpecialFiles.h"
#include "TraceLog.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace content_error_run_test {
namespace {

// Lines every run of the sample prints beside lines that report a file.
TEST(ContentErrorRun, TraceLinesAreToldApartByWhatTheySay)
{
    using host::TraceKind;
    const struct {
        const char* line;
        TraceKind kind;
    } cases[] = {
        {"IStage/ISScene.cpp(349): Current hit: /HUD/right_arrowhead", TraceKind::kOrdinary},
        {"TextureManager(1570): [GLTextureManager] Load Texture Data/UI/Images/box_panel.png, 0.26 MB, total is "
         "2.15 MB",
         TraceKind::kOrdinary},
        {"TextureManager(1575): [GLTextureManager] Release Texture Data/Sample/BinaryChoice/Invalid.png, 0.04 MB, "
         "total is 2.42 MB",
         TraceKind::kOrdinary},
        {"storybook/Tomora/QzEngineNavigation.cpp(305): Mismatch! Can't find specified spread(Drag) and page(1) "
         "in pathing!",
         TraceKind::kOrdinary},
        {"storybook/xui/Core/XuiElement.cpp(70): Data/UI/HUD.xui is newer than its cache; the cache is built again",
         TraceKind::kOrdinary},
        {"XuiProcessInputMessage: input type 3 is not handled", TraceKind::kOrdinary},
        {"storybook/xui/Core/XuiObjectDataBinary.cpp(1140): Xui: cannot write Data/UI/Skin.xub: Permission denied",
         TraceKind::kOrdinary},
        {"[Script Trace]: Sample: Page1 intro", TraceKind::kOrdinary},
        {"[Script Trace]: Sample: read Data/System/Sample.lua: 3 lines", TraceKind::kOrdinary},
        // Lua's message for a script that does not compile: no call stack follows.
        {"Data/System/Sample.lua:11: '=' expected near 'WaitFrame'", TraceKind::kContentError},
        {"storybook/GEBase/XmlFile.cpp(139): Data/Sample/Spread1/S1.xui: XML nested deeper than 256 elements; the "
         "file is refused",
         TraceKind::kContentError},
        {"Tomora/SlidingSisiState(200): The sliding information of the Word:ice cream has error.",
         TraceKind::kContentError},
        {"GLTextureManager::LoadTexture failed! : Data/UI/Images/missing.png", TraceKind::kContentError},
        {"storybook/ZuziDor/ZuziDorGameState.cpp(136): ZuziDorGameScene: the book has no page to start on",
         TraceKind::kBookNotLoaded},
        {"IStage/ISAutoNavigateScene.cpp(238): CreateScene failed! BasePath = , File = Data/Sample/Spread1/S1.xui",
         TraceKind::kBookNotLoaded},
        {"storybook/IStage/ISStageContext.cpp(176): Load default skin Data/UI/Skin.xui failed!",
         TraceKind::kBookNotLoaded},
    };
    for (const auto& c : cases)
        EXPECT_EQ(int(host::ClassifyTraceLine(c.line)), int(c.kind)) << c.line;
}

#if defined(STORYBOOK_MODULE) && defined(SB_SAMPLE_DIR)

namespace fs = std::filesystem;

using hostrun::readText;

// The lines of the output that begin with the prefix.
std::vector<std::string> linesStarting(const std::string& output, const std::string& prefix)
{
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line);
    }
    return lines;
}

// Ten 600 s Ogg Vorbis streams one after another: a third of a megabyte
// that decodes past the 64 MiB sample cap. Empty when the stream cannot be
// read.
std::string soundPastTheCap()
{
    const std::string stream = readText(std::string(SB_SOURCE_DIR) + "/tests/GESound/Data/ogg-silence-600s.ogg");
    std::string copies;
    for (int copy = 0; copy < 10 && !stream.empty(); ++copy)
        copies += stream;
    return copies;
}

hostrun::HostResult runTitle(const std::string& title, const std::string& out, const std::string& more,
                             bool verbose = false)
{
    return hostrun::runHost(hostrun::quoted(HOST_EXE),
                            hostrun::quoted(STORYBOOK_MODULE) + " --title " + title + " --out " + out +
                                " --frames 200 " + more,
                            verbose);
}

// A copy of the sample whose file is replaced by the text that make gives
// from the sample's own.
std::string titleWith(const std::string& file, const std::function<std::string(const std::string&)>& make)
{
    const std::string title = hostrun::linkedSampleTitle([&](const fs::path& relative) { return relative == file; });
    std::ofstream(title + "/Data/" + file) << make(readText(std::string(SB_SAMPLE_DIR) + "/Data/" + file));
    return title;
}

std::string nested(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text;
}

TEST(ContentErrorRun, ABookThatCannotBeShownEndsWithCode4AndOneLineNamingTheFile)
{
    const struct {
        const char* name;
        const char* file; // under Data/
        std::function<std::string(const std::string&)> make;
        const char* named; // what the standard-error line says of the file
    } cases[] = {
        {"the book cut in half", "Sample/Book.xml",
         [](const std::string& text) { return text.substr(0, text.size() / 2); },
         "the book file Data/Sample/Book.xml line "},
        {"the first page's scene deleted", "Sample/Spread1/S1.xui", nullptr,
         "cannot load the scene file Data/Sample/Spread1/S1.xui"},
        {"the default skin deleted", "UI/Skin.xui", nullptr, "Data/UI/Skin.xui"},
        {"the first page's scene nested 10,000 deep", "Sample/Spread1/S1.xui",
         [](const std::string&) { return nested(10000); },
         "Data/Sample/Spread1/S1.xui: XML nested deeper than"},
    };
    for (const auto& c : cases) {
        const std::string title =
            c.make ? titleWith(c.file, c.make)
                   : hostrun::linkedSampleTitle([&](const fs::path& relative) { return relative == c.file; });
        const std::string out = hostrun::makeTempDir();
        const hostrun::HostResult run = runTitle(title, out, "");
        EXPECT_EQ(run.status, 4) << c.name << "\n" << run.output;
        const std::vector<std::string> failed = linesStarting(run.output, "storybook-host: the book could not load: ");
        ASSERT_EQ(failed.size(), 1u) << c.name << "\n" << run.output;
        EXPECT_NE(failed[0].find(c.named), std::string::npos) << c.name << "\n" << run.output;
        // The trace itself is in the log, not on the terminal.
        EXPECT_NE(readText(out + "/trace.log").find(c.named), std::string::npos) << c.name;
    }
}

// A flow chart the title refuses: the book runs on without it, so the run
// passes, naming the error, unless it is strict.
TEST(ContentErrorRun, OtherErrorsAreCountedAndNamedAndFailAStrictRun)
{
    const std::string title = titleWith("Sample/FlowChart.xml", [](const std::string&) { return nested(1000); });
    const std::string error = "Sample/FlowChart.xml: XML nested deeper than 256 elements; the file is refused";

    hostrun::HostResult run = runTitle(title, hostrun::makeTempDir(), "");
    EXPECT_EQ(run.status, 0) << run.output;
    // The refusal and the flow chart's reader, each naming the file.
    EXPECT_EQ(linesStarting(run.output, "storybook-host: 2 content errors in the trace").size(), 1u) << run.output;
    EXPECT_EQ(linesStarting(run.output, "storybook-host:   ").size(), 2u) << run.output;
    EXPECT_NE(run.output.find("cannot read the flowchart Data/Sample/FlowChart.xml"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(error), std::string::npos) << run.output;

    for (const char* quiet : {"", "--quiet"}) {
        run = runTitle(title, hostrun::makeTempDir(), std::string("--strict ") + quiet);
        EXPECT_EQ(run.status, 5) << quiet << "\n" << run.output;
        EXPECT_NE(run.output.find(error), std::string::npos) << quiet << "\n" << run.output;
    }
}

// The sample's Data/ folder given for the title: the module cannot start, and
// the line names the folder looked in and what --title takes.
TEST(ContentErrorRun, ATitleFolderWithoutDataSaysWhatTitleTakes)
{
    const std::string data = fs::canonical(fs::path(SB_SAMPLE_DIR) / "Data").string();
    const hostrun::HostResult run = runTitle(hostrun::quoted(data), hostrun::makeTempDir(), "");
    EXPECT_EQ(run.status, 3) << run.output;
    const std::vector<std::string> failed = linesStarting(run.output, "storybook-host: ");
    ASSERT_EQ(failed.size(), 1u) << run.output;
    EXPECT_NE(failed[0].find("neither Data/config.xml nor Data/config.par exists; " + data +
                             " holds no Data/ folder (--title takes the folder that holds Data/)"),
              std::string::npos)
        << run.output;
}

// A script that does not compile never runs: Lua's message, which names the
// file and the line, is a content error like any other.
TEST(ContentErrorRun, AScriptThatDoesNotCompileIsAContentError)
{
    const std::string title = titleWith("System/Sample.lua", [](const std::string& text) {
        return text + "this line is not Lua\n";
    });
    const std::string error = "Data/System/Sample.lua:16: ";

    hostrun::HostResult run = runTitle(title, hostrun::makeTempDir(), "");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(linesStarting(run.output, "storybook-host: 1 content error in the trace").size(), 1u) << run.output;
    EXPECT_EQ(linesStarting(run.output, "storybook-host:   " + error).size(), 1u) << run.output;

    run = runTitle(title, hostrun::makeTempDir(), "--strict");
    EXPECT_EQ(run.status, 5) << run.output;
}

// A title folder the title may not write to, as on the device: the scenes
// are read without caches, and a cache that cannot be written is a note, not
// an error in the book's files. The superuser may write anywhere, so for it
// the host runs as nobody, in a user namespace of its own.
TEST(ContentErrorRun, AReadOnlyTitleFolderRunsWithoutContentErrors)
{
    const std::string title = hostrun::linkedSampleTitle();
    const std::string scratch = hostrun::makeTempDir();
    const std::string out = scratch + "/out";
    fs::create_directory(out);
    fs::permissions(scratch, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    fs::permissions(out, fs::perms::all);
    std::vector<fs::path> folders{title};
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(title)) {
        if (entry.is_directory() && !entry.is_symlink())
            folders.push_back(entry.path());
    }
    for (const fs::path& folder : folders) {
        fs::permissions(folder, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
        fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }
    std::string host = hostrun::quoted(HOST_EXE);
    if (access((title + "/Data").c_str(), W_OK) == 0) {
        if (system("unshare -U true 2>/dev/null") != 0)
            GTEST_SKIP() << "the superuser writes to any folder, and no user namespace is allowed here";
        host = "unshare -U " + host;
    }
    const hostrun::HostResult run = hostrun::runHost(
        host, hostrun::quoted(STORYBOOK_MODULE) + " --title " + title + " --out " + out + " --frames 200 --strict",
        false);
    for (const fs::path& folder : folders)
        fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);

    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("content error"), std::string::npos) << run.output;
    // The scenes were read from their XML: no cache was written.
    EXPECT_FALSE(fs::exists(title + "/Data/UI/Skin.xub"));
    EXPECT_NE(readText(out + "/trace.log").find("Skin.xub"), std::string::npos);
}

// The terminal shows the host's progress and summary; each texture's load
// is in the log, and on the terminal only with --verbose.
TEST(ContentErrorRun, TheTraceGoesToTheLogAndToTheTerminalOnlyWhenVerbose)
{
    const std::string title = hostrun::linkedSampleTitle();
    const std::string texture = "[GLTextureManager] Load Texture ";

    const std::string out = hostrun::makeTempDir();
    hostrun::HostResult run = runTitle(title, out, "--strict --shots 200");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find(texture), std::string::npos) << run.output;
    EXPECT_LT(std::count(run.output.begin(), run.output.end(), '\n'), 10) << run.output;
    EXPECT_NE(run.output.find("storybook-host: 200 frames in "), std::string::npos) << run.output;
    const std::string log = readText(out + "/trace.log");
    EXPECT_NE(log.find(texture), std::string::npos);
    EXPECT_NE(log.find("TitleStart\n"), std::string::npos);

    const std::string verboseOut = hostrun::makeTempDir();
    run = runTitle(title, verboseOut, "--strict --shots 200", true);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(texture), std::string::npos) << run.output;
    // Word for word the same lines in the log as on the terminal.
    EXPECT_NE(run.output.find(readText(verboseOut + "/trace.log")), std::string::npos);
}

// Files that never end in a content file's place, made for real: a named
// pipe with no writer blocked the title in its open for good, a link to the
// zero device as a narration was read without end. Each is refused with a
// line naming it and the title runs on to the end of the run.
TEST(ContentErrorRun, FilesThatNeverEndAreRefusedAndTheTitleGoesOn)
{
    const struct {
        const char* name;
        const char* file; // under Data/
        bool (*make)(const std::string& path);
        const char* said;  // the refusal, after the file's path
    } cases[] = {
        {"an image that is a named pipe", "Sample/Spread1/Backdrop.png", special::makePipe,
         " cannot be read: not a regular file"},
        {"a narration that is a named pipe", "Sample/Sound/page1_narration.wav", special::makePipe,
         ": not a regular file"},
        {"a narration linked to /dev/zero", "Sample/Sound/page1_narration.wav", special::makeZeroLink,
         ": not a regular file"},
        {"the book's script that is a named pipe", "System/Sample.lua", special::makePipe,
         " cannot be read: not a regular file"},
    };
    for (const auto& c : cases) {
        const std::string title =
            hostrun::linkedSampleTitle([&](const fs::path& relative) { return relative == c.file; });
        ASSERT_TRUE(c.make(title + "/Data/" + c.file)) << c.name;
        const std::string out = hostrun::makeTempDir();
        // Were the fault back, the run would never end: it is stopped.
        const hostrun::HostResult run =
            hostrun::runHost("timeout -s KILL 300 " + hostrun::quoted(HOST_EXE),
                             hostrun::quoted(STORYBOOK_MODULE) + " --title " + title + " --out " + out + " --frames 200",
                             false);
        EXPECT_EQ(run.status, 0) << c.name << "\n" << run.output;
        const std::string log = readText(out + "/trace.log") + run.output;
        EXPECT_NE(log.find(std::string("Data/") + c.file + c.said), std::string::npos) << c.name << "\n" << log;
    }
}

// Page1's narration replaced by ten 600 s Ogg Vorbis streams in a chain (a
// third of a megabyte that decodes past the 64 MiB sample cap), played by a
// script once a frame: the title decoded it again at every play, 1.6 s a
// frame. It is decoded and refused once, every play after is refused at
// once, and the title runs to its end and saves.
TEST(ContentErrorRun, ASoundRefusedForItsLengthIsDecodedOnceHoweverOftenPlayed)
{
    const std::string narration = "Sample/Sound/page1_narration.wav";
    const std::string title = hostrun::linkedSampleTitle(
        [&](const fs::path& relative) { return relative == narration || relative == "System/Sample.lua"; });
    const std::string sound = soundPastTheCap();
    ASSERT_FALSE(sound.empty());
    std::ofstream(title + "/Data/" + narration, std::ios::binary) << sound;
    std::ofstream(title + "/Data/System/Sample.lua") << "for f = 1, 30 do\n"
                                                        "  ISSnd_PlaySFX('Data/" + narration + "')\n"
                                                        "  WaitFrame(1)\n"
                                                        "end\n"
                                                        "TracePrint('plays done')\n";
    const std::string out = hostrun::makeTempDir();
    const hostrun::HostResult run = runTitle(title, out, "--shots 200 --draw-saved-only");
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string log = readText(out + "/trace.log");
    EXPECT_NE(log.find("plays done"), std::string::npos) << log;
    EXPECT_EQ(1u, hostrun::occurrences(run.output, "Data/" + narration + ": more than 64 MiB of samples once decoded"))
        << run.output;
    EXPECT_GE(hostrun::occurrences(log, "play Data/" + narration + " sound faild!"), 30u);
    EXPECT_TRUE(fs::exists(out + "/players/1/storybook/Book.dat"));
}

// A title folder a publisher could ship: fifty sounds of a third of a
// megabyte each that decode past the 64 MiB sample cap (ten copies of a
// 600 s Ogg Vorbis stream one after another), and sound paths that name a
// folder, a named pipe and the zero device, played in turn one a frame for
// three rounds. Judged by decoding, each long sound cost a second and a half
// of decoding on Release; each is now refused from what its pages tell, and
// every path is named once, in its first round, never again.
TEST(ContentErrorRun, RefusedSoundsAreJudgedUndecodedAndNamedOnce)
{
    const int kLong = 50;
    const std::string sounds = "Sample/Sound/";
    const struct {
        const char* name;
        bool (*make)(const std::string& path);
    } specials[] = {{"folder.wav", special::makeFolder},
                    {"pipe.wav", special::makePipe},
                    {"zero.wav", special::makeZeroLink}};
    std::vector<std::string> names;
    for (int i = 1; i <= kLong; ++i)
        names.push_back("r" + std::to_string(i) + ".wav");
    for (const auto& s : specials)
        names.push_back(s.name);
    std::string list;
    for (const std::string& name : names)
        list += "'" + name + "', ";
    const std::string title = hostrun::sampleTitleWithScript("local names = {" + list + "}\n"
                                                             "for round = 1, 3 do\n"
                                                             "  for _, name in ipairs(names) do\n"
                                                             "    ISSnd_PlaySFX('Data/" + sounds + "' .. name)\n"
                                                             "    WaitFrame(1)\n"
                                                             "  end\n"
                                                             "end\n"
                                                             "TracePrint('plays done')\n");
    const std::string sound = soundPastTheCap();
    ASSERT_FALSE(sound.empty());
    for (int i = 0; i < kLong; ++i)
        std::ofstream(title + "/Data/" + sounds + names[size_t(i)], std::ios::binary) << sound;
    for (const auto& s : specials)
        ASSERT_TRUE(s.make(title + "/Data/" + sounds + s.name)) << s.name;
    const std::string out = hostrun::makeTempDir();
    // Were the fault back, the run would take minutes: it is stopped.
    const hostrun::HostResult run = hostrun::runHost(
        "timeout -s KILL 300 " + hostrun::quoted(HOST_EXE),
        hostrun::quoted(STORYBOOK_MODULE) + " --title " + title + " --out " + out + " --frames 400", false);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(readText(out + "/trace.log").find("plays done"), std::string::npos);
    for (int i = 0; i < kLong; ++i)
        EXPECT_EQ(1u, hostrun::occurrences(run.output, "Data/" + sounds + names[size_t(i)] +
                                                           ": more than 64 MiB of samples once decoded: refused "
                                                           "from its pages\n"))
            << names[size_t(i)] << "\n" << run.output;
    for (const auto& s : specials)
        EXPECT_EQ(1u, hostrun::occurrences(run.output, "Data/" + sounds + s.name + ": not a regular file"))
            << s.name << "\n" << run.output;
    EXPECT_TRUE(fs::exists(out + "/players/1/storybook/Book.dat"));
}

// An image path that climbs out of the title folder (ten "../" from the
// scene's folder, then a picture beside the title) is refused and never
// loaded; the scene's own "../../UI/..." paths still load.
TEST(ContentErrorRun, AnImagePathThatClimbsOutOfTheTitleIsRefused)
{
    const std::string file = "Sample/Spread1/S1.xui";
    const std::string outside = hostrun::makeTempDir() + "/outside.png";
    fs::copy_file(std::string(SB_SAMPLE_DIR) + "/Data/Sample/Spread1/Backdrop.png", outside);
    std::string climb;
    for (int i = 0; i < 10; ++i)
        climb += "../";
    climb += outside.substr(1);
    const std::string title = titleWith(file, [&](const std::string& text) {
        std::string edited = text;
        const std::string from = "<ImagePath>Backdrop.png</ImagePath>";
        const size_t at = edited.find(from);
        if (at == std::string::npos)
            ADD_FAILURE() << file << " has no " << from;
        else
            edited.replace(at, from.size(), "<ImagePath>" + climb + "</ImagePath>");
        return edited;
    });
    const std::string out = hostrun::makeTempDir();
    const hostrun::HostResult run = runTitle(title, out, "");
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string log = readText(out + "/trace.log");
    EXPECT_NE(log.find(outside.substr(1) + " climbs out of the title folder: refused"), std::string::npos) << log;
    EXPECT_EQ(log.find("Load Texture Data/../"), std::string::npos) << log;
    EXPECT_NE(log.find("Load Texture Data/UI/Images/button.png"), std::string::npos) << log;
}

#endif

} // namespace
} // namespace content_error_run_test
