// Story texts: the tokenizer, texts built from file items, and the database
// read from and written back to its XML file.
#include "DataBase/ICRWordBase.h"
#include "DataBase/StoryTextBase.h"
#include "DataBaseTestSupport.h"
#include "IcrTestSupport.h"

#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <sstream>

namespace {

// Binary mode returns the bytes as they lie on disk, which the comparisons of saved files below
// depend on.
std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// "text/flags" per token, flags in hex.
std::vector<std::string> tokens(const StoryText& text)
{
    std::vector<std::string> out;
    for (const Word& word : text.words) {
        // Room for seven hex digits and the terminator; snprintf would cut a longer value instead
        // of writing past the end.
        char flags[8];
        std::snprintf(flags, sizeof flags, "%x", word.flags);
        out.push_back(word.text + "/" + flags);
    }
    return out;
}

typedef std::vector<std::string> Tokens;

TEST(StoryTextTokenizer, SplitsWordsSeparatorsLineReturnsAndMarkers)
{
    // The word base is shared by the whole process. Words left in it by another test would add
    // their mark to the flags expected here.
    icrtest::ClearWordBase();
    struct Case {
        const char* source;
        Tokens tokens;
        // The number of narrated tokens, which are those without the 0x10 flag.
        int count;
    };
    // Flag 10 marks a token that is not narrated, 8 one that ends its line. In "ice&cream|is good"
    // the "&" joins two words into one token shown with a blank, and "|" leaves no token of its
    // own but puts 8 on the token before it. A run of punctuation and blanks forms a single token,
    // as ", " does, while "--" stands alone. In "Stop. |Go" the line return falls on a separator,
    // so 10 and 8 combine to 18.
    const Case cases[] = {
        {"I see a cat.", {"I/0", " /10", "see/0", " /10", "a/0", " /10", "cat/0", "./10"}, 4},
        {"ice&cream|is good", {"ice cream/8", "is/0", " /10", "good/0"}, 3},
        {"Run -- now.", {"Run/0", " /10", "--/10", " /10", "now/0", "./10"}, 2},
        {"Hello, world.", {"Hello/0", ", /10", "world/0", "./10"}, 2},
        // The last word without punctuation is built as any other: its "&"
        // shows as a blank, a last "--" is not narrated.
        {"Eat ice&cream", {"Eat/0", " /10", "ice cream/0"}, 2},
        {"Run --", {"Run/0", " /10", "--/10"}, 1},
        // A line return inside a separator run ends the run and marks it.
        {"Stop. |Go", {"Stop/0", ". /18", "Go/0"}, 2},
        {"", {}, 0},
    };
    for (const Case& c : cases) {
        StoryText text;
        // A leftover layout value: the -1 expected below shows that tokenizing also resets the
        // rectangle to unset.
        text.x = 5.0f;
        initStoryText(c.source, text);
        EXPECT_EQ(c.tokens, tokens(text)) << c.source;
        EXPECT_EQ(c.count, text.wordCount) << c.source;
        // The source is kept with its markers; only the tokens have them resolved.
        EXPECT_EQ(c.source, text.text);
        EXPECT_EQ(-1.0f, text.x);
    }
}

TEST(StoryTextTokenizer, WordsOfTheWordBaseAreMarked)
{
    icrtest::WordBaseFile words(R"([{"Component":"word","ItemDesc":"cat","Sequence":"s"}])");
    StoryText text;
    initStoryText("The Cat sat.", text);
    // The tokens are "The", blank, "Cat", blank, "sat" and ".", so the word to be marked is number
    // 2. "Cat" matches the entry "cat", so case plays no part.
    ASSERT_EQ(6u, text.words.size());
    EXPECT_EQ(Word::kICanRead, text.words[2].flags);
    EXPECT_EQ(0, text.words[0].flags);
    // The last word of a text without final punctuation too.
    initStoryText("Pat the cat", text);
    // Here "cat" ends the text with no separator after it to close the word, and must still be
    // looked up in the word base.
    ASSERT_EQ(5u, text.words.size());
    EXPECT_EQ(Word::kICanRead, text.words[4].flags);
    icrtest::ClearWordBase();
}

TEST(StoryTextItem, TimesPropertiesAndLayoutFromTheFourTexts)
{
    // The visual dictionary is one list for the whole process, so the test measures its growth and
    // not its size.
    const size_t dictionaryBefore = getVisualDictionaryList().size();
    // Three times for two narrated words: the third is not used.
    StoryText text("Hello,\r\n world.", "0.5;1.2;2.0", "VD:True;x,VPW: w-or ld", " X : 10, Y : 20, Width : 300, Height : 40 ");
    // The carriage return and line feed are dropped from the text; the blank after them stays.
    EXPECT_EQ("Hello, world.", text.text);
    ASSERT_EQ(4u, text.words.size());
    // Times go to narrated words only: tokens 0 and 2 get 0.5 and 1.2, and the separators between
    // them use none up.
    EXPECT_FLOAT_EQ(0.5f, text.words[0].time);
    EXPECT_FLOAT_EQ(1.2f, text.words[2].time);
    // Properties are matched to narrated words in the same way, one group per ";". "VD:True"
    // belongs to "Hello" and "x,VPW: w-or ld" to "world", where the bare "x" has no effect and the
    // blanks inside the value are removed.
    EXPECT_EQ(Word::kVisualDictionary, text.words[0].flags);
    EXPECT_EQ("w-orld", text.words[2].vpw);
    EXPECT_EQ(10.0f, text.x);
    EXPECT_EQ(20.0f, text.y);
    EXPECT_EQ(300.0f, text.width);
    EXPECT_EQ(40.0f, text.height);
    EXPECT_TRUE(isVisualDictionary("Hello"));

    // The same word marked again is listed once.
    StoryText again("Hello you", nullptr, "VD:True", nullptr);
    EXPECT_EQ(dictionaryBefore + 1, getVisualDictionaryList().size());
    // Without times every narrated word has 0; a rectangle that is not four
    // key:value items stays unset.
    StoryText bare("one two", nullptr, nullptr, "X:1,Y:2");
    EXPECT_EQ(0.0f, bare.words[0].time);
    EXPECT_EQ(0.0f, bare.words[2].time);
    EXPECT_EQ(-1.0f, bare.x);
}

TEST(StoryTextItem, ATimeThatIsNotWhollyANumberKeepsTheNumberRead)
{
    StoryText text;
    const std::string out = tracesOf([&] { text = StoryText("a b c", "1.5s;x;2", nullptr, nullptr); });
    // Two reports are expected, for "1.5s" and for "x". Searching again from one character further
    // on proves that there is a second.
    const size_t first = out.find("Float convertion failed.");
    ASSERT_NE(std::string::npos, first) << out;
    EXPECT_NE(std::string::npos, out.find("Float convertion failed.", first + 1)) << out;
    // What could be read counts: "1.5s" gives 1.5 and "x" gives 0. A bad entry keeps its place in
    // the list, so the third word still gets 2.
    EXPECT_FLOAT_EQ(1.5f, text.words[0].time);
    EXPECT_FLOAT_EQ(0.0f, text.words[2].time);
    EXPECT_FLOAT_EQ(2.0f, text.words[4].time);
}

// Opens a database from a string of XML and closes the last handle after the test. A test that
// closes the handle itself must set it to null or open another, or TearDown would close it a
// second time.
class StoryTextDatabaseTest : public DataBaseTest {
protected:
    void TearDown() override
    {
        if (handle)
            closeStoryText(handle, nullptr);
    }

    // Writes the XML to the test's file and opens it. A caller that passes traces judges them
    // itself; for the others they are checked here. The old handle is overwritten without being
    // closed, so a second call in one test needs a close before it.
    unsigned int* open(const std::string& xml, std::string* traces = nullptr)
    {
        path = writeFile("StoryText.xml", xml);
        const std::string out = tracesOf([&] { handle = openStoryText(path.c_str()); });
        if (traces)
            *traces = out;
        else
            EXPECT_EQ("", out);
        return handle;
    }

    std::string path;
    unsigned int* handle = nullptr;
};

// Holds two spellings of one id, two ids that differ in a single digit, and two pieces that saving
// must leave alone: the Properties text and the Other element.
const char kBook[] = R"(<?xml version="1.0"?>
<Texts LineSpace="3">
  <StoryText><ID>1_1_1_Story</ID><Text>  Two  blanks.</Text><HightlightInfo>0.5;1.5</HightlightInfo></StoryText>
  <StoryText>
    <ID>2_3_A2_Story</ID><Text>The dog.</Text>
    <Properties>x;y</Properties>
  </StoryText>
  <StoryText><ID>2_3_A1_Story</ID><Text>The cat.</Text><TextProp>X:1,Y:2,Width:3,Height:4</TextProp></StoryText>
  <StoryText><ID>1_1_1_STORY</ID><Text>Later text.</Text></StoryText>
  <Other><ID>ignored</ID><Text>x</Text></Other>
</Texts>
)";

TEST_F(StoryTextDatabaseTest, IdsIgnoreCaseAndLookupsFindTexts)
{
    ASSERT_NE(nullptr, open(kBook));
    EXPECT_EQ(3, getStoryTextLeading(handle));
    EXPECT_FALSE(getStoryTextDirty(handle));

    // One entry for both spellings: the later item's text.
    StoryText* first = getStoryText(handle, "1_1_1_story");
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, getStoryText(handle, "1_1_1_Story"));
    EXPECT_EQ("Later text.", first->text);
    // Finds the id from a text, which has to match exactly, case included. The entry keeps the
    // id's first spelling although its text came from the later item.
    EXPECT_STREQ("1_1_1_Story", getStoryTextKey(handle, "Later text."));
    EXPECT_EQ(nullptr, getStoryTextKey(handle, "later text."));
    EXPECT_EQ(nullptr, getStoryText(handle, "9_9_9_Story"));

    // After "2_3_" the pattern needs a "1_" further on, which "A1_Story" has and "A2_Story" lacks.
    // The second pattern fails because the "3_" of the prefix is already used up and no other
    // follows.
    StoryText* found = getStoryTextWithWildcard(handle, "2_3_*1_*");
    ASSERT_NE(nullptr, found);
    EXPECT_EQ("The cat.", found->text);
    EXPECT_EQ(4.0f, found->height);
    EXPECT_EQ(nullptr, getStoryTextWithWildcard(handle, "2_3_*3_*"));

    // Both calls accept a null handle and answer as if there were nothing there.
    EXPECT_EQ(nullptr, getStoryText(nullptr, "1_1_1_Story"));
    EXPECT_FALSE(getStoryTextDirty(nullptr));
}

TEST_F(StoryTextDatabaseTest, TextsKeepTheirBlanks)
{
    ASSERT_NE(nullptr, open(R"(<T><StoryText><ID>a</ID><Text>  Two  blanks.</Text></StoryText></T>)"));
    StoryText* text = getStoryText(handle, "a");
    ASSERT_NE(nullptr, text);
    EXPECT_EQ("  Two  blanks.", text->text);
    // Blanks at the start form a token of their own, and a double blank stays double within its
    // token, so the tokens joined together give the text again.
    EXPECT_EQ((Tokens{"  /10", "Two/0", "  /10", "blanks/0", "./10"}), tokens(*text));
}

TEST_F(StoryTextDatabaseTest, ItemsWithoutIdOrTextAreTracedAndSkipped)
{
    std::string out;
    open(R"(<T>
  <StoryText><Text>no id</Text></StoryText>
  <StoryText><ID></ID><Text>empty id</Text></StoryText>
  <StoryText><ID>noText</ID></StoryText>
  <StoryText><ID>good</ID><Text>ok</Text></StoryText>
</T>)",
         &out);
    // The report names the item as well as it can: "unknown" when there is no ID element, "unknown
    // id" when the element is empty, and the id itself when only the text is missing.
    EXPECT_NE(std::string::npos, out.find("Invalid story text item found! [" + path + "], [unknown]")) << out;
    EXPECT_NE(std::string::npos, out.find("[" + path + "], [unknown id]")) << out;
    EXPECT_NE(std::string::npos, out.find("[" + path + "], [noText]")) << out;
    EXPECT_EQ(nullptr, getStoryText(handle, "noText"));
    // A bad item does not end the reading; the good one after three bad ones is still there.
    EXPECT_NE(nullptr, getStoryText(handle, "good"));
}

TEST_F(StoryTextDatabaseTest, AnUnreadableFileGivesAnEmptyDatabase)
{
    for (const char* xml : {"<T><StoryText>", ""}) {
        std::string out;
        // Opening gives a usable handle even when the file cannot be parsed. The failure shows
        // only in the trace and in the database being empty.
        ASSERT_NE(nullptr, open(xml, &out));
        EXPECT_NE(std::string::npos, out.find("Load story text data base failed.")) << xml;
        // "*" matches any id, so null means that there is no entry at all.
        EXPECT_EQ(nullptr, getStoryTextWithWildcard(handle, "*"));
        // Nothing was read, so nothing is written over the file.
        saveStoryText(handle, path.c_str());
        EXPECT_EQ(xml, readAll(path));
        // Closed and cleared within the loop, since the next open would overwrite the handle and
        // TearDown would otherwise close it again.
        closeStoryText(handle, nullptr);
        handle = nullptr;
    }
    std::string out = tracesOf([&] { handle = openStoryText((mFolder + "/missing.xml").c_str()); });
    EXPECT_NE(std::string::npos, out.find("Load story text data base failed."));
}

TEST_F(StoryTextDatabaseTest, SavingWritesTextAndLayoutBackAndKeepsTheRest)
{
    ASSERT_NE(nullptr, open(kBook));
    StoryText* cat = getStoryText(handle, "2_3_A1_Story");
    ASSERT_NE(nullptr, cat);
    // 10.7 is written as 10: the layout is saved in whole numbers, so a fraction does not survive
    // a save.
    setStoryTextPosition(cat, tMath::tVector<float, 2>(10.7f, 20.0f));
    setStoryTextSize(cat, tMath::tVector<float, 2>(300.0f, 40.0f));
    setStoryTextLeading(handle, 6);
    setStoryTextDirty(handle, true);

    // A null path writes nothing and keeps the mark.
    const std::string before = readAll(path);
    saveStoryText(handle, nullptr);
    EXPECT_EQ(before, readAll(path));
    EXPECT_TRUE(getStoryTextDirty(handle));

    saveStoryText(handle, path.c_str());
    // Only a save that reached the file clears the mark; the save to a null path above left it
    // set.
    EXPECT_FALSE(getStoryTextDirty(handle));
    const std::string saved = readAll(path);
    // The saved form has blanks around its colons, which the reader of the rectangle accepts, as
    // the reopened text below confirms.
    EXPECT_NE(std::string::npos, saved.find("<TextProp>X : 10, Y : 20, Width : 300, Height : 40</TextProp>")) << saved;
    EXPECT_NE(std::string::npos, saved.find("<Properties>x;y</Properties>")) << saved;
    EXPECT_NE(std::string::npos, saved.find("<Other>")) << saved;

    // Read back: the layout, the line spacing and the texts as they were.
    unsigned int* again = nullptr;
    EXPECT_EQ("", tracesOf([&] { again = openStoryText(path.c_str()); }));
    EXPECT_EQ(6, getStoryTextLeading(again));
    StoryText* reread = getStoryText(again, "2_3_A1_Story");
    ASSERT_NE(nullptr, reread);
    EXPECT_EQ(10.0f, reread->x);
    EXPECT_EQ(300.0f, reread->width);
    EXPECT_EQ("The cat.", reread->text);
    // The item's Text and TextProp follow its ID, once each.
    const size_t id = saved.find("<ID>2_3_A1_Story</ID>");
    const size_t text = saved.find("<Text>The cat.</Text>");
    const size_t layout = saved.find("<TextProp>", id);
    const size_t end = saved.find("</StoryText>", id);
    EXPECT_TRUE(id < text && text < layout && layout < end) << saved;
    // Looks for another Text element after this one. If it lies before the end of the item, the
    // expression yields 0 and the check fails; if it belongs to a later item or there is none, it
    // yields npos, which is what is expected.
    EXPECT_EQ(std::string::npos, saved.find("<Text>", text + 1) < end ? 0 : std::string::npos) << saved;
    // The fixture knows only the first handle, so the second is closed here.
    closeStoryText(again, nullptr);
}

TEST_F(StoryTextDatabaseTest, AFailingWriteLeavesTheOldFile)
{
    // A file large enough that the write runs into the file size limit.
    std::string xml = "<T LineSpace=\"1\">\n";
    // Each item takes at least 70 bytes, so the file is about 14 KB, well above the limit of 4000
    // bytes set below.
    for (int i = 0; i < 200; ++i)
        xml += "<StoryText><ID>t" + std::to_string(i) + "</ID><Text>A text of some length.</Text></StoryText>\n";
    xml += "</T>\n";
    ASSERT_NE(nullptr, open(xml));
    setStoryTextLeading(handle, 2);
    setStoryTextDirty(handle, true);

    struct rlimit saved;
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
    struct rlimit small = saved;
    // Only the soft limit is lowered. With the hard limit untouched the process may raise it again
    // afterwards.
    small.rlim_cur = 4000;
    // A write past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write returns an error that the save can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    const std::string out = tracesOf([&] { saveStoryText(handle, path.c_str()); });
    // The limit holds for the whole process, so it is lifted before the checks run and anything
    // else gets written.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_NE(std::string::npos, out.find("Save story text data base failed")) << out;
    // The old file is whole and the mark is still set, so the changes in memory can be saved again
    // later.
    EXPECT_EQ(xml, readAll(path));
    EXPECT_TRUE(getStoryTextDirty(handle));
    // No temporary file stays behind.
    EXPECT_EQ(0, system(("test $(ls -A '" + mFolder + "' | wc -l) -eq 1").c_str()));
}

// What loads saves to a file that loads to the same ids and texts, save
// after save: a declaration value the library would write unescaped, bytes
// that are not UTF-8 before an escape and inside an id.
TEST_F(StoryTextDatabaseTest, SavesReadBackToTheSameTexts)
{
    struct Case {
        const char* name;
        std::string xml;
        std::vector<std::pair<std::string, std::string>> texts;
    };
    // The bytes \xe9 and \xe8 stand alone here and are not valid UTF-8, yet they must come back
    // unchanged, in an id as well as in a text. In the last case "&amp;amp;" has to become
    // "&amp;": escapes are decoded once, and a second pass would leave a bare "&".
    const Case cases[] = {
        {"quoted declaration",
         "<?xml version=\"&quot;>\" encoding=\"UTF-8\"?>\n<T><StoryText><ID>a</ID><Text>One &amp; two</Text>"
         "</StoryText></T>\n",
         {{"a", "One & two"}}},
        {"Latin-1 before an escape",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<T><StoryText><ID>a</ID><Text>Caf\xe9&amp;co</Text>"
         "</StoryText><StoryText><ID>b</ID><Text>B</Text></StoryText></T>\n",
         {{"a", "Caf\xe9&co"}, {"b", "B"}}},
        {"Latin-1 in an id",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<T><StoryText><ID>p\xe8re</ID><Text>Dad &lt;3</Text>"
         "</StoryText></T>\n",
         {{"p\xe8re", "Dad <3"}}},
        {"UTF-8 and escapes",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<T><StoryText><ID>\xc3\xa9t\xc3\xa9</ID>"
         "<Text>\xc3\xa9 &amp;amp; &quot;x&quot;</Text></StoryText></T>\n",
         {{"\xc3\xa9t\xc3\xa9", "\xc3\xa9 &amp; \"x\""}}},
    };
    for (const Case& c : cases) {
        // The case before leaves its reopened database in the handle, which open would overwrite
        // without closing.
        if (handle)
            closeStoryText(handle, nullptr);
        std::string traces;
        ASSERT_NE(nullptr, open(c.xml, &traces)) << c.name;
        std::string previous;
        // Each round checks the texts, saves and reopens the file just written, so rounds 1 and 2
        // read the output of a save and not the original XML.
        for (int round = 0; round < 3; ++round) {
            for (const auto& text : c.texts) {
                StoryText* found = getStoryText(handle, text.first);
                ASSERT_NE(nullptr, found) << c.name << ", round " << round << ", id " << text.first;
                EXPECT_EQ(text.second, found->text) << c.name << ", round " << round;
            }
            // Set so that its clearing shows the save went through; a failing save would leave the
            // mark in place.
            setStoryTextDirty(handle, true);
            tracesOf([&] { saveStoryText(handle, path.c_str()); });
            EXPECT_FALSE(getStoryTextDirty(handle)) << c.name << ", round " << round;
            const std::string saved = readAll(path);
            // After the first save the file no longer changes.
            if (round > 0) {
                EXPECT_EQ(previous, saved) << c.name;
            }
            previous = saved;
            closeStoryText(handle, nullptr);
            handle = nullptr;
            tracesOf([&] { handle = openStoryText(path.c_str()); });
        }
    }
}

}  // namespace
