/*
 * Loads cue packages from XML text and from binary caches built by makeCub, then compares the
 * nodes of their cues with expected strings. Input is written into the fixture's folder and loaded
 * into a numbered package, either through loadCues and ISSequencer::Load or, for the cache alone,
 * through LoadFromBin. Load tries the .cub file beside the cue file first and turns to the XML
 * when that cache is refused, so what a test puts on disk decides which path runs. A packageIndex
 * of -1 marks a package that is not loaded. Problems are reported on stdout, which is why many
 * loads run between a capture and its release.
 */
#include "SequencerTestSupport.h"

#include <chrono>

namespace {

using seqtest::CubCue;
using seqtest::CubNode;
using seqtest::countOf;
using seqtest::describe;
using seqtest::makeCub;
using seqtest::SequencerTest;
using IStage::ISSequencer;

// The nodes of one cue as describe prints them, type first: "2:200" waits 200, "4:3" is signal 3,
// "1:80:tone16m.wav" plays a file at volume 80, and type 3 adds the highlight and its sub id.
// Inside EXPECT_EQ a braced list needs its own parentheses, or its commas would split the macro's
// arguments.
typedef std::vector<std::string> Nodes;

class CuePackageTest : public SequencerTest {
protected:
    // Gives null for a name the package does not hold, so tests use it for absent cues as well.
    const ISSequencer::SoundCue* cue(const char* name, int index = 0) { return package(index).FindCue(name); }
    // The cache belonging to cues.xml: same folder and base name, with the extension .cub.
    std::string cachePath() { return dir + "/cues.cub"; }
};

TEST_F(CuePackageTest, DefaultLayoutTurnsEachSoundNodeIntoOneToThreeNodes)
{
    // The capture spans both loads, because the single report is expected from the first wait over
    // the cap and the later ones must stay silent.
    testing::internal::CaptureStdout();
    ASSERT_EQ(0, loadCues(0, R"(<SoundCues>
  <SoundCue SoundCueName="Mixed" SequenceName="SeqMixed">
    <SoundNode Signal="3" WaitTime="200" FilePath=""/>
    <SoundNode FilePath="tone16m.wav" Volume="80"/>
    <SoundNode Signal="-2" WaitTime="-5" FilePath="Sounds\Sub/tone.ogg" Volume="50"/>
    <SoundNode/>
  </SoundCue>
  <SoundCue SoundCueName="Long"><SoundNode WaitTime="9000"/></SoundCue>
  <SoundCue SoundCueName="Longer"><SoundNode WaitTime="7000"/></SoundCue>
</SoundCues>)"));
    ASSERT_EQ(0, loadCues(1, R"(<SoundCues><SoundCue SoundCueName="Again"><SoundNode WaitTime="6000"/></SoundCue></SoundCues>)",
                          "again.xml"));
    std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(0, package(0).packageIndex);
    EXPECT_EQ(seqtest::toneFolder(), package(0).audioFolder);
    EXPECT_EQ(dir + "/cues.xml", package(0).cuesFilePath);
    EXPECT_NE(0u, package(0).modifyTime);
    ASSERT_NE(nullptr, cue("Mixed"));
    EXPECT_STREQ("SeqMixed", cue("Mixed")->sequenceName.c_str());
    // A sound node yields its signal, then its wait, then its file, or 0:0 when it has no file.
    // The first node gives 4:3, 2:200 and 0:0. The third drops its negative wait but keeps signal
    // -2, and its path loses the folders whichever slash they use. The empty fourth node still
    // gives 0:0.
    EXPECT_EQ((Nodes{"4:3", "2:200", "0:0", "1:80:tone16m.wav", "4:-2", "1:50:tone.ogg", "0:0"}),
              describe(cue("Mixed")));
    EXPECT_EQ((Nodes{"2:5000", "0:0"}), describe(cue("Long")));
    EXPECT_EQ((Nodes{"2:5000", "0:0"}), describe(cue("Longer")));
    EXPECT_EQ((Nodes{"2:5000", "0:0"}), describe(cue("Again", 1)));
    // One report for the whole process, whichever file meets the cap.
    EXPECT_EQ(1, countOf(out, "Sequence Delay Time Too Long in File " + dir +
                                  "/cues.xml! Please Check! Current quota is 5000."));
    EXPECT_EQ(1, countOf(out, "Sequence Delay Time Too Long"));
}

TEST_F(CuePackageTest, OldLayoutAddsOneNodePerKnownType)
{
    testing::internal::CaptureStdout();
    ASSERT_EQ(0, loadCues(0, R"(<Cues Old_Fmt="">
  <Sequence Name="A">
    <SeqNode Type="Wait" Wait="0"/>
    <SeqNode Type="Speech" FilePath="x.wav"/>
    <SeqNode Type="Audio" FilePath="folder/tone8s.wav" Volume="100"/>
    <SeqNode Type="Audio" FilePath=""/>
    <SeqNode Type="Signal" Signal="0"/>
    <SeqNode Type="Wait" Wait="-20"/>
    <SeqNode Type="Wait" Wait="8000"/>
    <SeqNode Type="audio" FilePath="lower.wav"/>
  </Sequence>
  <Sequence Name="B"/>
</Cues>)"));
    std::string out = testing::internal::GetCapturedStdout();
    // Unlike the default layout, waits of 0 and -20 are kept here, and so is signal 0; only 8000
    // is cut to 5000. The types Speech and lower-case audio add nothing, so eight elements give
    // six nodes. The Audio element without a file becomes 0:0.
    EXPECT_EQ((Nodes{"2:0", "1:100:tone8s.wav", "0:0", "4:0", "2:-20", "2:5000"}), describe(cue("A")));
    EXPECT_STREQ("A", cue("A")->sequenceName.c_str());
    // A sequence without nodes is still a cue and takes the next id.
    ASSERT_NE(nullptr, cue("B"));
    EXPECT_TRUE(cue("B")->nodes.empty());
    EXPECT_EQ(2, cue("B")->id);
    EXPECT_EQ(1, countOf(out, "Sequence Delay Time Too Long in File " + dir + "/cues.xml! Please Check!"));
}

TEST_F(CuePackageTest, HighlightLayoutSkipsSequencesWithoutText)
{
    ASSERT_EQ(0, loadCues(0, R"(<Words SiSiData="1">
  <Sequence Name="cat" Text="cat">
    <Sound WaitTime="120" FilePath="c\tone.ogg" Volume="90" Highlight="c" SubId="1"/>
    <Sound WaitTime="0" FilePath="" Highlight="a" SubId="2"/>
    <Sound FilePath="tone16m.wav" Highlight="t" SubId="3"/>
  </Sequence>
  <Sequence Name="skipped"><Sound FilePath="tone16m.wav"/></Sequence>
  <Sequence Name="dog" Text="">
    <Sound FilePath="tone16m.wav" Highlight="d" SubId="1"/>
  </Sequence>
</Words>)"));
    // The wait comes before its sound, as 2:120 and then the type 3 node. The second Sound has
    // neither a wait nor a file and leaves no 0:0 behind, unlike in the other layouts. The third
    // has no Volume and gets 0.
    EXPECT_EQ((Nodes{"2:120", "3:90:tone.ogg:c:1", "3:0:tone16m.wav:t:3"}), describe(cue("cat")));
    EXPECT_EQ(nullptr, cue("skipped"));
    ASSERT_NE(nullptr, cue("dog"));
    // The skipped sequence uses up no id, so dog follows cat directly with 2. An empty Text
    // attribute is enough to keep a sequence.
    EXPECT_EQ(1, cue("cat")->id);
    EXPECT_EQ(2, cue("dog")->id);
    EXPECT_STREQ("dog", package(0).FindName(2));
}

TEST_F(CuePackageTest, SecondCueOfANameIsDroppedWithoutAnId)
{
    testing::internal::CaptureStdout();
    ASSERT_EQ(0, loadCues(0, R"(<SoundCues>
  <SoundCue SoundCueName="Same"><SoundNode Signal="1"/></SoundCue>
  <SoundCue SoundCueName="Same"><SoundNode Signal="2"/></SoundCue>
  <SoundCue SoundCueName="Other"><SoundNode Signal="3"/></SoundCue>
</SoundCues>)"));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(1, countOf(out, "Redundant Sequence name : Same"));
    // The first cue of a name wins and keeps its nodes. The dropped one takes no id, so Other gets
    // 2 and id 3 stays unknown.
    EXPECT_EQ((Nodes{"4:1", "0:0"}), describe(cue("Same")));
    EXPECT_EQ(1, cue("Same")->id);
    EXPECT_EQ(2, cue("Other")->id);
    EXPECT_EQ(2u, package(0).nameToCue.size());
    EXPECT_EQ(nullptr, package(0).FindName(3));
}

TEST_F(CuePackageTest, MissingFileLeavesThePackageUnloadedUntilItExists)
{
    testing::internal::CaptureStdout();
    const std::string path = dir + "/later.xml";
    // A missing file is traced but returns 0, the same as success, so only packageIndex tells the
    // caller that nothing was loaded. The same call works later, once the file exists.
    EXPECT_EQ(0, ISSequencer::Load("Audio/", path, 3, package(3)));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(1, countOf(out, "SoundCues: file " + path + " not found!"));
    EXPECT_EQ(-1, package(3).packageIndex);

    seqtest::writeText(path, R"(<SoundCues><SoundCue SoundCueName="Now"><SoundNode Signal="1"/></SoundCue></SoundCues>)");
    EXPECT_EQ(0, ISSequencer::Load("Audio/", path, 3, package(3)));
    EXPECT_EQ(3, package(3).packageIndex);
    EXPECT_EQ("Audio/", package(3).audioFolder);
    EXPECT_NE(nullptr, cue("Now", 3));
}

TEST_F(CuePackageTest, UnparsableFileFailsAndLeavesThePackageUnloaded)
{
    const char* const documents[] = {"<SoundCues><SoundCue>", "not xml at all", ""};
    for (const char* text : documents) {
        testing::internal::CaptureStdout();
        // A file that exists but cannot be parsed returns 1, in contrast to a missing one. The
        // empty document counts as unparsable too.
        EXPECT_EQ(1, loadCues(0, text)) << text;
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(1, countOf(out, "Load SoundCues " + dir + "/cues.xml config failed.")) << text;
        EXPECT_EQ(-1, package(0).packageIndex);
        EXPECT_TRUE(package(0).nameToCue.empty());
    }
}

TEST_F(CuePackageTest, UnloadKeepsIdsAndPathButDropsTheCues)
{
    ASSERT_EQ(0, loadCues(2, R"(<SoundCues><SoundCue SoundCueName="Hop"><SoundNode Signal="1"/></SoundCue></SoundCues>)"));
    // The cues, the audio folder and the index go, while the path and the table from ids to names
    // stay. An id handed out earlier can therefore still be turned into its name after the unload.
    ISSequencer::Unload(package(2));
    EXPECT_EQ(-1, package(2).packageIndex);
    EXPECT_TRUE(package(2).nameToCue.empty());
    EXPECT_TRUE(package(2).audioFolder.empty());
    EXPECT_EQ(dir + "/cues.xml", package(2).cuesFilePath);
    EXPECT_STREQ("Hop", package(2).FindName(1));
}

// The cache.

const char kEditedXml[] =
    R"(<SoundCues><SoundCue SoundCueName="FromXml"><SoundNode Signal="9"/></SoundCue></SoundCues>)";

TEST_F(CuePackageTest, CacheIsPreferredOverTheCueFile)
{
    seqtest::writeBytes(cachePath(),
                        makeCub(3, 4, "Cached/", {{"Hello", "SeqHello", 12,
                                                   {{1, 70, "hi.wav"}, {2, 9000}, {3, 40, "w.ogg", "hl", "s1"},
                                                    {4, 6}, {0, 0}}}}));
    // The XML beside the cache holds only FromXml, so the missing FromXml below shows that the cue
    // file was not used. The package was requested as 0 but takes index 4 from the cache.
    ASSERT_EQ(0, loadCues(0, kEditedXml));
    EXPECT_EQ(3, package(0).version);
    EXPECT_EQ(4, package(0).packageIndex);   // the cache's own index
    EXPECT_EQ(1111u, package(0).modifyTime);
    EXPECT_EQ(2222u, package(0).changeTime);
    EXPECT_EQ("cues.xml", package(0).cuesFilePath);
    EXPECT_EQ("Cached/", package(0).audioFolder);
    EXPECT_EQ(nullptr, cue("FromXml"));
    // Waits from a cache are not capped.
    EXPECT_EQ((Nodes{"1:70:hi.wav", "2:9000", "3:40:w.ogg:hl:s1", "4:6", "0:0"}), describe(cue("Hello")));
    EXPECT_STREQ("SeqHello", cue("Hello")->sequenceName.c_str());
    EXPECT_EQ(12, cue("Hello")->id);
    EXPECT_STREQ("Hello", package(0).FindName(12));
}

TEST_F(CuePackageTest, RefusedCacheIsTracedAndTheCueFileRead)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> cache;
        const char* trace;
    };
    const Case cases[] = {
        {"version 2", makeCub(2, 0, "A/", {{"Old", "", 1, {}}}), "SoundCues: invalid file version!"},
        {"no version", {1, 0}, "SoundCues: invalid file version!"},
        {"duplicate name", makeCub(3, 0, "A/", {{"Twice", "", 1, {}}, {"Twice", "", 2, {}}}),
         "Sound Sequencer load bin file failed!"},
    };
    // The load succeeds in every row because the XML steps in. In the duplicate row the refusal
    // comes after a first cue was read, so a count of 1 shows that this cue was thrown away before
    // FromXml was added.
    for (const Case& c : cases) {
        seqtest::writeBytes(cachePath(), c.cache);
        testing::internal::CaptureStdout();
        ASSERT_EQ(0, loadCues(0, kEditedXml)) << c.what;
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(1, countOf(out, c.trace)) << c.what;
        EXPECT_NE(nullptr, cue("FromXml")) << c.what;
        EXPECT_EQ(1u, package(0).nameToCue.size()) << c.what;
        EXPECT_EQ(0, package(0).packageIndex) << c.what;
        EXPECT_EQ(seqtest::toneFolder(), package(0).audioFolder) << c.what;
    }
}

TEST_F(CuePackageTest, RefusedCacheWithoutCueFileLeavesNothingLoaded)
{
    // The duplicate comes after the cache has set an index and a first cue.
    seqtest::writeBytes(cachePath(), makeCub(3, 0, "A/", {{"Twice", "", 1, {}}, {"Twice", "", 2, {}}}));
    testing::internal::CaptureStdout();
    // Load is called directly, since loadCues would write the cue file that has to be absent here.
    // The result is 0 as for any missing file, and the name table is emptied as well, which Unload
    // would not do.
    EXPECT_EQ(0, ISSequencer::Load("A/", dir + "/cues.xml", 0, package(0)));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(-1, package(0).packageIndex);
    EXPECT_TRUE(package(0).nameToCue.empty());
    EXPECT_EQ(nullptr, package(0).FindName(1));
}

TEST_F(CuePackageTest, CacheWithoutCuesIsALoadedEmptyPackage)
{
    // An empty cue list is a valid cache: the index is set, and the XML is not read to fill the
    // gap. Whether a package is loaded has to be judged by its index, not by its number of cues.
    seqtest::writeBytes(cachePath(), makeCub(3, 5, "A/", {}));
    ASSERT_EQ(0, loadCues(5, kEditedXml));
    EXPECT_EQ(5, package(5).packageIndex);
    EXPECT_TRUE(package(5).nameToCue.empty());
}

TEST_F(CuePackageTest, CutCacheKeepsTheCuesReadSoFar)
{
    const std::vector<uint8_t> whole =
        makeCub(3, 0, "A/", {{"First", "S1", 1, {{4, 1}, {1, 50, "a.wav"}}}, {"Second", "S2", 2, {{2, 10}}}});
    // The cache is written beside a file that does not exist: only the cache
    // can load the package.
    for (size_t size = 4; size < whole.size(); size += 4) {
        seqtest::writeBytes(cachePath(), std::vector<uint8_t>(whole.begin(), whole.begin() + size));
        testing::internal::CaptureStdout();
        EXPECT_TRUE(package(0).LoadFromBin(dir + "/cues.xml")) << size;
        testing::internal::GetCapturedStdout();
        EXPECT_LE(package(0).nameToCue.size(), 2u) << size;
        if (const ISSequencer::SoundCue* first = cue("First")) {
            EXPECT_LE(first->nodes.size(), 2u) << size;
        }
    }
    // Cut inside the second cue's node: both cues, the second without it.
    seqtest::writeBytes(cachePath(), std::vector<uint8_t>(whole.begin(), whole.end() - 4));
    testing::internal::CaptureStdout();
    EXPECT_TRUE(package(0).LoadFromBin(dir + "/cues.xml"));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(1, countOf(out, "ends before its last cue"));
    EXPECT_EQ((Nodes{"4:1", "1:50:a.wav"}), describe(cue("First")));
    ASSERT_NE(nullptr, cue("Second"));
    // Type and value of a node take four bytes each. Removing the last four leaves type 2 without
    // its 10, and the missing value reads as 0.
    EXPECT_EQ((Nodes{"2:0"}), describe(cue("Second")));
}

TEST_F(CuePackageTest, DamagedCountsAndLengthsEndAtTheData)
{
    // The last argument overrides the stored cue count: 0x7FFFFFFF is claimed while a single cue
    // follows.
    std::vector<uint8_t> hugeCueCount = makeCub(3, 0, "A/", {{"Only", "", 1, {{4, 2}}}}, 0x7FFFFFFF);
    std::vector<uint8_t> hugeNodeCount = makeCub(3, 0, "A/", {{"Only", "", 1, {}}});
    // Removes the final four bytes, which are the node count 0 of Only, and appends 0x7FFFFFFF in
    // little-endian order, followed by one real node of type 4 with value 3.
    hugeNodeCount.resize(hugeNodeCount.size() - 4);
    for (uint8_t b : std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0x7F, 4, 0, 0, 0, 3, 0, 0, 0})
        hugeNodeCount.push_back(b);
    // A name that claims 1000 bytes in a short file.
    std::vector<uint8_t> longName = makeCub(3, 0, "A/", {}, 1);
    // 0xE8, 0x03 is 1000 in little-endian order, but only four bytes of the name follow.
    for (uint8_t b : std::vector<uint8_t>{0xE8, 0x03, 0, 0, 'a', 'b', 'c', 'd'})
        longName.push_back(b);

    struct Case {
        const char* what;
        // Held by reference, so the vectors have to outlive the table; they are locals declared
        // above it.
        const std::vector<uint8_t>& cache;
        size_t cues;
    };
    // A name that runs past the end yields no cue at all, while with the two huge counts the cue
    // that was really stored is kept. The node count row has to stay last, because the check after
    // the loop reads the package it leaves behind.
    const Case cases[] = {{"name", longName, 0}, {"cue count", hugeCueCount, 1}, {"node count", hugeNodeCount, 1}};
    for (const Case& c : cases) {
        seqtest::writeBytes(cachePath(), c.cache);
        testing::internal::CaptureStdout();
        auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(package(0).LoadFromBin(dir + "/cues.xml")) << c.what;
        auto spent = std::chrono::steady_clock::now() - start;
        std::string out = testing::internal::GetCapturedStdout();
        // Far from the minutes a walk of the full count would take.
        EXPECT_LT(spent, std::chrono::seconds(2)) << c.what;
        EXPECT_EQ(1, countOf(out, "ends before its last cue")) << c.what;
        EXPECT_EQ(c.cues, package(0).nameToCue.size()) << c.what;
    }
    // Value 3 comes from the node count row; the cue count row would have left 4:2.
    EXPECT_EQ((Nodes{"4:3"}), describe(cue("Only")));
}

TEST_F(CuePackageTest, CacheNameIgnoresDotsInFolders)
{
    ASSERT_EQ(0, system(("mkdir -p '" + dir + "/Data/Book.1'").c_str()));
    seqtest::writeBytes(dir + "/Data/Book.1/cues.cub", makeCub(3, 0, "A/", {{"Dotted", "", 1, {}}}));
    seqtest::writeBytes(dir + "/Data/Book.1/plain.cub", makeCub(3, 0, "A/", {{"Plain", "", 1, {}}}));
    EXPECT_TRUE(package(0).LoadFromBin(dir + "/Data/Book.1/cues.xml"));
    EXPECT_NE(nullptr, cue("Dotted"));
    // A name without an extension gets .cub appended. Searching the whole path for the last dot
    // would find the one in Book.1 and look for Book.cub instead.
    EXPECT_TRUE(package(0).LoadFromBin(dir + "/Data/Book.1/plain"));
    EXPECT_NE(nullptr, cue("Plain"));
    // Without a cache of its own a dotted folder has nothing to read.
    EXPECT_FALSE(package(0).LoadFromBin(dir + "/Data/Book.1/other.xml"));
    // The failed load also clears what the previous one left, so Plain is gone.
    EXPECT_TRUE(package(0).nameToCue.empty());
}

} // namespace
