#include "SequencerTestSupport.h"

#include "ConfigSystem/ConfigFile.h"
#include "GEBase/sys.h"
#include "GERender/SFXFeatures.h"
#include "Tomora/QzEngine.h"

#include <cmath>

namespace {

using IStage::GSequencer;
using IStage::ISSequencer;
using seqtest::countOf;

typedef std::vector<std::string> Lines;

// The sequencer started as the engine starts it: from the configuration of
// the book named by "Root.StartBook", with the title folder as the working
// folder.
class SequencerStartTest : public ::testing::Test {
protected:
    void SetUp() override { seqtest::startSound(); }
    void TearDown() override
    {
        seqtest::stopSequencerAndSound();
        gConfigFile.unload();
        Tomora::QzEngine::instance().setBookName("");
        anim2d::SFXFeatures::Set(nullptr);
        if (mPushed)
            sys::popPath();
    }

    // Enters the title folder and reads its configuration.
    void enterTitle(const std::string& folder)
    {
        sys::pushPath(folder.c_str());
        mPushed = true;
        ASSERT_TRUE(gConfigFile.load("Data/config"));
        std::string book;
        ASSERT_TRUE(gConfigFile.getProperty_String("Root.StartBook", book));
        Tomora::QzEngine::instance().setBookName(book);
    }

    soundtest::SoundLogWatch log;
    bool mPushed = false;
};

// Milliseconds of the mix louder than a tenth of full scale.
std::vector<bool> loudMilliseconds(const std::vector<int16_t>& mix)
{
    std::vector<bool> loud;
    for (int peak : soundtest::PeaksPerMillisecond(mix))
        loud.push_back(peak > 3276);
    return loud;
}

TEST_F(SequencerStartTest, SampleIntroPlaysToneWaitToneAndSignal)
{
    enterTitle(std::string(SB_SOURCE_DIR) + "/sample");
    ASSERT_EQ(0, ISSnd_InitSequencer());
    ASSERT_EQ(0, ISSequencer::Package(0)->packageIndex);
    ASSERT_EQ(1, ISSequencer::Package(1)->packageIndex);

    seqtest::ProbeTarget target;
    Quorvel::Selk::Host::ResetAudioMix();
    unsigned id = 0;
    ASSERT_EQ(0, ISSnd_PlaySequence("Sample_Intro", 3, -1, 0, 0, target.handle, 1, nullptr, &id));
    std::vector<int16_t> mix;
    // The mix of each frame is taken before the sound system's update, which
    // drops the playbacks that ended within the frame.
    for (int i = 0; i < 125; ++i) {   // 2 s
        Quorvel::Selk::Host::AdvanceClock(16000);
        Quorvel::Selk::Host::MixAudio(mix);
        ISSnd_RunSequencer(16);
        GESound::sndUpdate(16.0f);
    }
    std::vector<bool> loud = loudMilliseconds(mix);
    ASSERT_GE(loud.size(), 1990u);

    // The first tone sounds from the first frame for its 400 ms.
    size_t firstStart = 0;
    while (firstStart < loud.size() && !loud[firstStart])
        ++firstStart;
    EXPECT_LT(firstStart, 16u);
    size_t firstEnd = firstStart;
    while (firstEnd < loud.size() && loud[firstEnd])
        ++firstEnd;
    EXPECT_NEAR(400.0, double(firstEnd - firstStart), 10.0);
    size_t secondStart = firstEnd;
    while (secondStart < loud.size() && !loud[secondStart])
        ++secondStart;
    ASSERT_LT(secondStart, loud.size());
    // Silence through the wait; the second tone 500 ms after the first ended.
    EXPECT_NEAR(500.0, double(secondStart - firstEnd), 16.0);
    size_t secondEnd = secondStart;
    while (secondEnd < loud.size() && loud[secondEnd])
        ++secondEnd;
    EXPECT_NEAR(400.0, double(secondEnd - secondStart), 10.0);
    for (size_t ms = secondEnd; ms < loud.size(); ++ms)
        ASSERT_FALSE(loud[ms]) << ms;

    const Lines& got = target.received();
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ("event 8 1", got[got.size() - 2]);
    EXPECT_EQ("state 3 1>0 0 size " + std::to_string(sizeof(ISSequencerStateChanged)), got.back());
    EXPECT_EQ(0, ISSnd_IsSequencePlayingByInstId(id));

    // The UI cue of package 1.
    EXPECT_EQ(0, ISSnd_PlaySequenceUI("UI_Click", 0, 0));
    EXPECT_EQ(1, ISSnd_IsSequencePlaying(0xFFFFFFFFu));
}

TEST_F(SequencerStartTest, PackagesComeFromTheBooksKeysAndLoadOnce)
{
    const std::string dir = freshTestFolder("SequencerStart");
    ASSERT_EQ(0, system(("mkdir -p '" + dir + "/Data/Hooks.1'").c_str()));
    seqtest::writeText(dir + "/Data/config.xml", R"(<config>
  <node name="Root" nodeType="childNode">
    <properties nodeType="nodeProperty"><property name="StartBook" type="string" value="Hooks"/></properties>
  </node>
  <node name="Book" nodeType="childNode"><node name="Hooks" nodeType="childNode">
    <node name="SequencePkg" nodeType="childNode">
      <node name="Pkg_2" nodeType="childNode"><properties nodeType="nodeProperty">
        <property name="AudioFilePath" type="string" value=")" + seqtest::toneFolder() + R"("/>
        <property name="CuesFileFullPath" type="string" value="Data/Hooks.1/sprites.xml"/>
      </properties></node>
      <node name="Pkg_4" nodeType="childNode"><properties nodeType="nodeProperty">
        <property name="CuesFileFullPath" type="string" value="Data/later.xml"/>
      </properties></node>
    </node>
  </node></node>
</config>)");
    seqtest::writeText(dir + "/Data/Hooks.1/sprites.xml", R"(<SoundCues>
  <SoundCue SoundCueName="Jump"><SoundNode FilePath="tone16m.wav" Volume="100"/></SoundCue>
  <SoundCue SoundCueName="Land"><SoundNode FilePath="tone8s.wav" Volume="100"/></SoundCue>
</SoundCues>)");
    enterTitle(dir);

    testing::internal::CaptureStdout();
    ASSERT_EQ(0, ISSnd_InitSequencer());
    std::string out = testing::internal::GetCapturedStdout();
    // Packages without a cue file are traced and stay unloaded; packages the
    // book does not configure are not looked for.
    EXPECT_EQ(1, countOf(out, "SoundCues: file Data/later.xml not found!"));
    EXPECT_EQ(1, countOf(out, "SoundCues: file")) << out;
    EXPECT_EQ(-1, ISSequencer::Package(4)->packageIndex);
    EXPECT_EQ(2, ISSequencer::Package(2)->packageIndex);
    EXPECT_EQ("Data/Hooks.1/sprites.xml", ISSequencer::Package(2)->cuesFilePath);

    // A loaded package is left as it is.
    const ISSequencer::SoundCue* jump = ISSequencer::Package(2)->FindCue("Jump");
    EXPECT_EQ(0, ISSnd_LoadSequencerPackage(2));
    EXPECT_EQ(jump, ISSequencer::Package(2)->FindCue("Jump"));
    // A missing one is tried again.
    seqtest::writeText(dir + "/Data/later.xml", R"(<SoundCues><SoundCue SoundCueName="Late"/></SoundCues>)");
    EXPECT_EQ(0, ISSnd_LoadSequencerPackage(4));
    EXPECT_EQ(4, ISSequencer::Package(4)->packageIndex);
    EXPECT_NE(nullptr, ISSequencer::Package(4)->FindCue("Late"));

    // Sprite animations reach package 2 through the hooks.
    const anim2d::SFXFeatures& hooks = anim2d::SFXFeatures::Get();
    EXPECT_EQ(1, hooks.sndGetSFXID("Jump"));
    EXPECT_EQ(2, hooks.sndGetSFXID("Land"));
    EXPECT_EQ(-1, hooks.sndGetSFXID("Fly"));
    EXPECT_EQ(-1, hooks.sndGetSFXID(nullptr));
    int instance = hooks.sndPlay(2);
    EXPECT_GT(instance, 0);
    EXPECT_FALSE(hooks.sndIsCurrentSoundFinished(instance));
    EXPECT_NE(-1, GSequencer[0]->GetSoundHandle());
    EXPECT_EQ(1, hooks.sndStopSound(instance));
    EXPECT_TRUE(hooks.sndIsCurrentSoundFinished(instance));
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, hooks.sndPlay(99));
    testing::internal::GetCapturedStdout();

    // Unloaded, the package's cues are gone from the hooks too.
    EXPECT_EQ(0, ISSnd_UnloadSequencerPackage(2));
    EXPECT_EQ(-1, hooks.sndGetSFXID("Jump"));
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, hooks.sndPlay(1));
    testing::internal::GetCapturedStdout();
}

// A cache may hold cues yet leave its package counted as not loaded (index
// -1): a load of that package reads it again, and the sequence playing one of
// the old cues must not go on over deleted nodes.
TEST_F(SequencerStartTest, ReloadStopsWhatPlaysFromThePackageFirst)
{
    const std::string dir = freshTestFolder("SequencerStart");
    ASSERT_EQ(0, system(("mkdir -p '" + dir + "/Data'").c_str()));
    seqtest::writeText(dir + "/Data/config.xml", R"(<config>
  <node name="Root" nodeType="childNode">
    <properties nodeType="nodeProperty"><property name="StartBook" type="string" value="B"/></properties>
  </node>
  <node name="Book" nodeType="childNode"><node name="B" nodeType="childNode">
    <node name="SequencePkg" nodeType="childNode">
      <node name="Pkg_5" nodeType="childNode"><properties nodeType="nodeProperty">
        <property name="CuesFileFullPath" type="string" value="Data/minus.xml"/>
      </properties></node>
    </node>
  </node></node>
</config>)");
    seqtest::writeBytes(dir + "/Data/minus.cub",
                        seqtest::makeCub(3, -1, "A/", {{"Held", "", 1, {{2, 3000}, {4, 1}}}}));
    enterTitle(dir);
    testing::internal::CaptureStdout();
    ASSERT_EQ(0, ISSnd_InitSequencer());
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(-1, ISSequencer::Package(5)->packageIndex);

    seqtest::Recorder recorder;
    ISSndSeqNotifyDelegates delegates = recorder.delegates();
    unsigned id = 0;
    ASSERT_EQ(0, ISSnd_PlaySequence("Held", 0, -1, 5, 0, nullptr, 1, &delegates, &id));
    ISSnd_RunSequencer(16);
    EXPECT_EQ(0, ISSnd_LoadSequencerPackage(5));
    EXPECT_EQ(0, ISSnd_IsSequencePlayingByInstId(id));
    for (int i = 0; i < 200; ++i)
        ISSnd_RunSequencer(16);
    EXPECT_EQ((Lines{"state 0>1 0"}), recorder.lines);
    EXPECT_NE(nullptr, ISSequencer::Package(5)->FindCue("Held"));
}

} // namespace
