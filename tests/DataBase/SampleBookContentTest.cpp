// The sample book's reading path and sliding words, loaded from a copy of
// sample/Data as the book engine loads them.
#include "ConfigSystem/ConfigFile.h"
#include "DataBase/BranchPath.h"
#include "DataBase/SlidingSisiBase.h"
#include "DataBase/StoryTextBase.h"
#include "DataBaseTestSupport.h"
#include "IcrTestSupport.h"
#include "GEBase/File.h"
#include "Tomora/PageResource.h"
#include "Tomora/QzEngine.h"
#include "Tomora/SpreadResource.h"
#include "ZuziDor/ZuziDorConfig.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

class SampleBookContentTest : public DataBaseTest {
protected:
    void SetUp() override
    {
        DataBaseTest::SetUp();
        std::string copy = "cp -r '" + std::string(SB_SOURCE_DIR) + "/sample/Data' '" + mFolder + "/'";
        ASSERT_EQ(0, system(copy.c_str()));
        book = mFolder + "/Data/Sample/";
    }

    std::string book;
};

TEST_F(SampleBookContentTest, ReadingPathRunsThroughTheBook)
{
    // The spreads in book order; every one is on the reading path but the
    // testers' settings page (opened by name; no node leads to it).
    struct SpreadPages {
        std::string name;
        std::vector<std::string> pages;
        bool onPath;
    };
    const std::vector<SpreadPages> spreadTable = {
        {"Spread1", {"Page1", "Page2"}, true}, {"Spread2", {"Game", "Page3", "Secret"}, true},
        {"Spread3", {"Meadow"}, true},         {"Spread4", {"River"}, true},
        {"BinaryChoice", {"Quiz"}, true},     {"Drag", {"Duck"}, true},
        {"Physics", {"Play"}, true},          {"Controls", {"Controls"}, true},
        {"Quiz", {"Quiz"}, true},             {"Badges", {"Badges"}, true},
        {"DragAndDrop", {"DragAndDrop"}, true}, {"CutTheRope", {"CutTheRope"}, true},
        {"WordBuilder", {"WordBuilder"}, true}, {"LetterTracing", {"Trace"}, true},
        {"ICanRead", {"ICanRead"}, true},     {"Cheats", {"Cheats"}, true},
        {"Steps", {"Steps", "Top"}, true},
        {"ShakeAndDrag", {"ShakeAndDrag"}, true},
        {"Marksman", {"Marksman"}, true},
        {"Glossary", {"Glossary"}, true},     {"Letters", {"Letters"}, true},
        {"SeaCatch", {"SeaCatch", "Shore"}, true},
    };
    std::vector<Tomora::SpreadResource*> spreads;
    for (size_t s = 0; s < spreadTable.size(); ++s) {
        auto* spread = new Tomora::SpreadResource();
        spread->spreadName = spreadTable[s].name;
        spread->spreadIndex = static_cast<int>(s);
        for (const std::string& name : spreadTable[s].pages) {
            auto* page = new Tomora::PageResource();
            page->pageName = name;
            page->pageIndex = static_cast<int>(spread->pageList.size());
            spread->pageList.push_back(page);
        }
        spreads.push_back(spread);
    }
    spreads[1]->pageList[0]->miniGameID = Tomora::MGID_ONE;
    Tomora::SpreadResource* steps = nullptr;
    for (Tomora::SpreadResource* spread : spreads)
        steps = spread->spreadName == "Steps" ? spread : steps;
    ASSERT_NE(nullptr, steps);
    steps->pageList[0]->miniGameID = Tomora::MGID_THREE;
    Tomora::QzEngine::instance().setBookBasePath(book);

    BranchPath path;
    std::string out = tracesOf([&] {
        EXPECT_TRUE(path.init(book + "FlowChart.xml"));
        path.BridgeTo(spreads);
    });
    Tomora::QzEngine::instance().setBookBasePath("");
    EXPECT_EQ("", out);

    BranchPath::_NodeInfo first;
    ASSERT_TRUE(path.getFirstNodeInfo(first));
    EXPECT_EQ("Spread1", first.spreadName);
    EXPECT_EQ("Page1", first.pageName);
    int id = spreads[0]->pageList[0]->bridgeIdOfPathing;
    std::vector<BranchPath::_NodeInfo> next;
    ASSERT_TRUE(path.getNextNodeInfo(id, next));
    ASSERT_EQ(1u, next.size());
    EXPECT_EQ("Page2", next[0].pageName);

    // Page2 offers the game or Page3; every page is bound, with a thumbnail
    // that exists.
    EXPECT_TRUE(path.isNextNodeBranching(spreads[0]->pageList[1]->bridgeIdOfPathing));
    // After spread 2 the story branches into the meadow and the river.
    next.clear();
    ASSERT_TRUE(path.getNextNodeInfo(spreads[1]->pageList[2]->bridgeIdOfPathing, next));
    ASSERT_EQ(2u, next.size());
    EXPECT_EQ("Meadow", next[0].pageName);
    EXPECT_EQ("Branch_Tip", next[0].introSequence);
    EXPECT_EQ("Branch_Choice0", next[0].tipSequence);
    EXPECT_EQ("River", next[1].pageName);
    EXPECT_EQ("", next[1].tipSequence);
    // Either end leads on to the sea-catch game, the game to the shore, the
    // shore to the step-by-step game and that game to "Top".
    Tomora::SpreadResource* sea = spreads.back();
    ASSERT_EQ("SeaCatch", sea->spreadName);
    for (int end : {2, 3}) {
        next.clear();
        ASSERT_TRUE(path.getNextNodeInfo(spreads[end]->pageList[0]->bridgeIdOfPathing, next));
        ASSERT_EQ(1u, next.size());
        EXPECT_EQ("SeaCatch", next[0].pageName);
    }
    const std::vector<std::pair<Tomora::PageResource*, std::string>> onwards = {
        {sea->pageList[0], "Shore"}, {sea->pageList[1], "Steps"}, {steps->pageList[0], "Top"}};
    for (const auto& step : onwards) {
        next.clear();
        ASSERT_TRUE(path.getNextNodeInfo(step.first->bridgeIdOfPathing, next)) << step.first->pageName;
        ASSERT_EQ(1u, next.size()) << step.first->pageName;
        EXPECT_EQ(step.second, next[0].pageName);
    }
    // After "Top" come the activities and the play pages, one after another,
    // and the badge page last, so that an activity that ends goes on to the
    // next page rather than back to the first.
    const std::vector<std::pair<std::string, std::string>> after = {
        {"BinaryChoice", "Quiz"}, {"DragAndDrop", "DragAndDrop"}, {"Marksman", "Marksman"},
        {"LetterTracing", "Trace"}, {"ShakeAndDrag", "ShakeAndDrag"}, {"WordBuilder", "WordBuilder"},
        {"CutTheRope", "CutTheRope"}, {"Physics", "Play"}, {"Drag", "Duck"}, {"Controls", "Controls"},
        {"Glossary", "Glossary"}, {"Letters", "Letters"}, {"ICanRead", "ICanRead"}, {"Cheats", "Cheats"}, {"Quiz", "Quiz"},
        {"Badges", "Badges"}};
    int from = steps->pageList[1]->bridgeIdOfPathing;
    for (const auto& stop : after) {
        next.clear();
        ASSERT_TRUE(path.getNextNodeInfo(from, next)) << stop.first;
        ASSERT_EQ(1u, next.size()) << stop.first;
        EXPECT_EQ(stop.first, next[0].spreadName);
        EXPECT_EQ(stop.second, next[0].pageName);
        from = -1;
        for (Tomora::SpreadResource* spread : spreads)
            if (spread->spreadName == stop.first)
                from = spread->pageList[0]->bridgeIdOfPathing;
        ASSERT_NE(-1, from) << stop.first;
    }
    for (size_t s = 0; s < spreads.size(); ++s) {
        Tomora::SpreadResource* spread = spreads[s];
        for (Tomora::PageResource* page : spread->pageList) {
            BranchPath::_NodeInfo info;
            if (!spreadTable[s].onPath) {
                EXPECT_FALSE(path.getNodeInfo(page->bridgeIdOfPathing, info)) << page->pageName;
                continue;
            }
            ASSERT_TRUE(path.getNodeInfo(page->bridgeIdOfPathing, info)) << page->pageName;
            EXPECT_EQ(page->pageIndex, info.pageIndex);
            EXPECT_TRUE(File::isFileExist(info.thumbnail.c_str())) << info.thumbnail;
        }
        delete spread;
    }
}

TEST_F(SampleBookContentTest, StoryTextsAndWordsLoadWithoutAReport)
{
    // The file names as the engine builds them from the configuration.
    ASSERT_TRUE(gConfigFile.load((mFolder + "/Data/config").c_str()));
    std::string icrFormat, language, storyText;
    EXPECT_TRUE(ZuziDorConfig::GetParam(icrFormat, "Root.ICRDatabase"));
    EXPECT_TRUE(ZuziDorConfig::GetParam(language, "Root.Language"));
    EXPECT_TRUE(ZuziDorConfig::GetBookParam(storyText, "StoryTextMdd", "Sample"));
    gConfigFile.unload();
    EXPECT_EQ("Data/%s/ICR.jexon", icrFormat);
    EXPECT_EQ("US", language);
    EXPECT_EQ("StoryText", storyText);

    icrtest::WordBaseFile words("");
    unsigned int* texts = nullptr;
    std::string out = tracesOf([&] {
        EXPECT_EQ(1, loadIcrDatabase((mFolder + "/Data/Sample/ICR.jexon").c_str()));
        texts = openStoryText((book + "Languages/" + storyText + "_" + language + ".xml").c_str());
    });
    EXPECT_EQ("", out);
    ASSERT_NE(nullptr, findIcrWord("cat"));
    ASSERT_NE(nullptr, getIcrLetter('s'));
    EXPECT_FALSE(getIcrLetter('s')->lockedSequence.empty());
    EXPECT_FALSE(getIcrLetter('s')->unlockedSequence.empty());
    // The I-can-read page's words of "c" and "d", all locked for a new
    // player, and the letter "d" with both its sequences.
    std::vector<std::string> icrNames;
    for (char initial : {'c', 'd'}) {
        std::vector<ICRWord*> words;
        getIcrWordList(words, initial);
        for (const ICRWord* word : words) {
            icrNames.push_back(word->name);
            EXPECT_TRUE(word->locked) << word->name;
        }
    }
    EXPECT_EQ((std::vector<std::string>{"cat", "cup", "dog", "doll"}), icrNames);
    ASSERT_NE(nullptr, getIcrLetter('d'));
    EXPECT_EQ("ICR_D_Locked", getIcrLetter('d')->lockedSequence);
    EXPECT_EQ("ICR_D", getIcrLetter('d')->unlockedSequence);
    EXPECT_STRNE("", getSelectorSound());
    EXPECT_STRNE("", getBackGoundSound());

    // The first page at level 1, found by the engine's fallback pattern:
    // three lines that hold the words the page's graphs name ("sun" to
    // touch, "apple" to sound out), one word every half second.
    StoryText* first = getStoryTextWithWildcard(texts, "0_1_*1_*");
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(14, first->wordCount);
    const char* const names[] = {"I", "see", "the", "sun", "I", "smile", "I", "eat", "an", "apple", "The", "cat",
                                 "naps", "too"};
    std::vector<const Word*> narrated;
    int lineEnds = 0;
    for (const Word& word : first->words) {
        if (!(word.flags & Word::kNotNarrated))
            narrated.push_back(&word);
        lineEnds += (word.flags & Word::kLineReturn) != 0;
    }
    ASSERT_EQ(14u, narrated.size());
    for (size_t i = 0; i < narrated.size(); ++i) {
        EXPECT_EQ(names[i], narrated[i]->text);
        EXPECT_FLOAT_EQ(0.5f * float(i + 1), narrated[i]->time);
    }
    EXPECT_EQ(2, lineEnds);
    EXPECT_TRUE(narrated[11]->flags & Word::kICanRead);

    // Level 2 shows the text file's other marks.
    StoryText* second = getStoryText(texts, "0_1_L2_Story");
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(14, second->wordCount);
    EXPECT_GT(second->width, 0.0f);
    bool lineReturn = false, joined = false, marker = false, glossary = false, spoken = false;
    for (const Word& word : second->words) {
        lineReturn |= (word.flags & Word::kLineReturn) != 0;
        joined |= word.text == "ice cream";
        marker |= word.text == "--" && (word.flags & Word::kNotNarrated);
        glossary |= (word.flags & Word::kVisualDictionary) != 0;
        spoken |= !word.vpw.empty();
    }
    EXPECT_TRUE(lineReturn && joined && marker && glossary && spoken);
    EXPECT_NE(nullptr, getStoryText(texts, "0_1_L3_Story"));
    closeStoryText(texts, nullptr);
}

TEST_F(SampleBookContentTest, SlidingWordsLoadAndCache)
{
    // The book keys as the engine reads them, relative to the title folder.
    ASSERT_TRUE(gConfigFile.load((mFolder + "/Data/config").c_str()));
    std::string type, database, audio;
    EXPECT_TRUE(ZuziDorConfig::GetBookParam(type, "SISIType", "Sample"));
    EXPECT_TRUE(ZuziDorConfig::GetBookParam(database, "SlidingDatabase", "Sample"));
    EXPECT_TRUE(ZuziDorConfig::GetBookParam(audio, "SlidingAudioFilesPath", "Sample"));
    gConfigFile.unload();
    EXPECT_EQ("SlidingSISI", type);
    EXPECT_EQ('/', audio.back());
    const std::string xml = mFolder + "/" + database;
    EXPECT_EQ(book + "Sliding/Sliding.xml", xml);

    SlidingSisiBase db;
    std::string out = tracesOf([&] { EXPECT_TRUE(db.load(xml)); });
    EXPECT_EQ("", out);

    const SlidingWord* cat = nullptr;
    ASSERT_TRUE(db.getSlidingWord("cat", cat));
    EXPECT_EQ(3u, cat->letterList.size());
    const SlidingWord* lamb = nullptr;
    ASSERT_TRUE(db.getSlidingWord("lamb", lamb));
    const SlidingPhoneme* silent = lamb->findSilentLetter();
    ASSERT_NE(nullptr, silent);
    EXPECT_EQ("b", silent->name);
    EXPECT_FALSE(silent->audioSeq.empty());
    std::vector<int> attached;
    EXPECT_TRUE(lamb->findAttachPhoneme(2, attached));
    EXPECT_EQ(2u, attached.size());
    const SlidingWord* the = nullptr;
    ASSERT_TRUE(db.getSlidingWord("the", the));
    EXPECT_TRUE(the->bSightWord);

    // The I-can-read page sounds out the words of its list letter by letter:
    // each has its letters here, or the page reports a content error.
    icrtest::WordBaseFile icrWords("");
    ASSERT_EQ(1, loadIcrDatabase((mFolder + "/Data/Sample/ICR.jexon").c_str()));
    int listed = 0;
    for (char initial = 'a'; initial <= 'z'; ++initial) {
        std::vector<ICRWord*> words;
        getIcrWordList(words, initial);
        for (const ICRWord* word : words) {
            const SlidingWord* found = nullptr;
            EXPECT_TRUE(db.getSlidingWord(word->name, found)) << word->name;
            ++listed;
        }
    }
    EXPECT_GT(listed, 0);

    // Every sound the words name is in the book's audio folder.
    auto expectAudio = [&](const std::string& file) {
        if (!file.empty()) {
            EXPECT_TRUE(File::isFileExist((mFolder + "/" + audio + file).c_str())) << file;
        }
    };
    for (const auto& entry : db.mSlidingWords) {
        const SlidingWord& word = *entry.second;
        expectAudio(word.wordAudio.fileName);
        for (const _audioSeqPkg& seq : word.audioSeq)
            expectAudio(seq.filePath);
        for (const SlidingPhoneme* unit : word.letterList) {
            expectAudio(unit->fileName);
            for (const _audioSeqPkg& seq : unit->audioSeq)
                expectAudio(seq.filePath);
        }
    }

    // The cache written beside the copy serves a second load without the XML.
    ASSERT_TRUE(db.saveToBin(xml));
    EXPECT_TRUE(File::isFileExist((book + "Sliding/Sliding.sldb").c_str()));
    ASSERT_EQ(0, std::remove(xml.c_str()));
    SlidingSisiBase cached;
    out = tracesOf([&] { EXPECT_TRUE(cached.load(xml)); });
    EXPECT_EQ("", out);
    ASSERT_EQ(db.mSlidingWords.size(), cached.mSlidingWords.size());
    for (auto a = db.mSlidingWords.begin(), b = cached.mSlidingWords.begin(); a != db.mSlidingWords.end(); ++a, ++b) {
        EXPECT_EQ(a->first, b->first);
        EXPECT_EQ(a->second->letterList.size(), b->second->letterList.size());
    }
    ASSERT_TRUE(cached.getSlidingWord("lamb", lamb));
    ASSERT_NE(nullptr, lamb->findSilentLetter());
    EXPECT_EQ("b", lamb->findSilentLetter()->name);
}

} // namespace
