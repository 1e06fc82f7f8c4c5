// The I-can-read word base: words, letters and page sounds from the word file,
// and the unlocked words kept in the misc archive.
#include "DataBaseTestSupport.h"
#include "IcrTestSupport.h"

namespace {

using icrtest::StoredWords;
using icrtest::WordBaseFile;

// Loads a small word file into the one global word base and checks what the lookup, locking and
// saving functions then answer. Each WordBaseFile empties that base, swaps in the given stored
// words, loads the text and keeps the result and the printed traces. Its destructor empties the
// base and puts the stored words back, so word pointers are good only while the object lives.
// Saving goes the other way, from the base into the misc archive's list that StoredWords returns.
const char kWords[] = R"([
  {"Component": "word", "ItemDesc": "cat", "ItemName": "cat", "Sequence": "say_cat", "Spread": 0},
  {"Component": "wordlist", "ItemDesc": "Cow", "Sequence": "say_cow"},
  {"Component": "word", "ItemDesc": "", "Sequence": "nothing"},
  {"Component": "word", "ItemDesc": "7up", "Sequence": "say_7"},
  {"Component": "word", "ItemDesc": "sun", "Sequence": "say_sun"},
  {"Component": "unlocked", "ItemDesc": "c", "Sequence": "c_open"},
  {"Component": "locked", "ItemDesc": "cow", "Sequence": "c_shut"},
  {"Component": "locked", "ItemDesc": "s", "Sequence": "s_shut"},
  {"Component": "unlocked", "ItemDesc": "s", "Sequence": "s_open"},
  {"Component": "tnr", "ItemName": "selector", "Sequence": "pick"},
  {"Component": "tnr", "ItemName": "bg_touch", "Sequence": "touch"},
  {"Component": "tnr", "ItemName": "other", "Sequence": "ignored"},
  {"Component": "letter", "ItemDesc": "x", "Sequence": "ignored"},
  42
]
)";

// Reads through each pointer, so the list must hold no null entry.
std::vector<std::string> namesOf(const std::vector<ICRWord*>& words)
{
    std::vector<std::string> out;
    for (const ICRWord* word : words)
        out.push_back(word->name);
    return out;
}

TEST(ICRWordBase, WordsLettersAndSoundsLoad)
{
    WordBaseFile file(kWords);
    ASSERT_EQ(1, file.result);
    // The entries that give no word, such as the empty ItemDesc, the "other" sound, the "letter"
    // component and the bare 42, are passed over without a report.
    EXPECT_EQ("", file.traces);

    ICRWord* cat = findIcrWord("CAT");
    ASSERT_NE(nullptr, cat);
    EXPECT_EQ("cat", cat->name);
    EXPECT_EQ("say_cat", cat->sequence);
    EXPECT_TRUE(cat->locked);
    // Case is ignored but the whole word must match, so a prefix of "cat" finds nothing.
    EXPECT_EQ(nullptr, findIcrWord("ca"));
    EXPECT_EQ(nullptr, findIcrWord(""));

    // Lists by initial agree for both cases, in the order read; other
    // initials only under their own character.
    std::vector<ICRWord*> lower = {nullptr}, upper;
    // The list starts with a null entry, so the comparison below holds only if the call clears the
    // list before filling it.
    getIcrWordList(lower, 'c');
    getIcrWordList(upper, 'C');
    EXPECT_EQ((std::vector<std::string>{"cat", "Cow"}), namesOf(lower));
    EXPECT_EQ(lower, upper);
    getIcrWordList(lower, '7');
    EXPECT_EQ((std::vector<std::string>{"7up"}), namesOf(lower));
    // An initial without words still empties the list, here of the "7up" left by the call before.
    getIcrWordList(lower, 'x');
    EXPECT_TRUE(lower.empty());

    // Locked and unlocked elements of one letter merge, in either order.
    for (char c : {'c', 's'}) {
        // The locked element for 'c' has the ItemDesc "cow", yet it lands under 'c': the first
        // character picks the letter.
        ICRLetter* letter = getIcrLetter(c);
        ASSERT_NE(nullptr, letter) << c;
        EXPECT_EQ(c, letter->letter);
        EXPECT_EQ(std::string(1, c) + "_open", letter->unlockedSequence);
        EXPECT_EQ(std::string(1, c) + "_shut", letter->lockedSequence);
    }
    // Unlike words and word lists, letters are looked up by exact case.
    EXPECT_EQ(nullptr, getIcrLetter('C'));
    EXPECT_EQ(nullptr, getIcrLetter('x'));
    EXPECT_STREQ("pick", getSelectorSound());
    EXPECT_STREQ("touch", getBackGoundSound());

    // The result tells whether the word was found: 1 for "sun" in any case, 0 for the unknown
    // "moon".
    EXPECT_EQ(1, setIcrWordLocked("SUN", false));
    EXPECT_FALSE(findIcrWord("sun")->locked);
    EXPECT_EQ(0, setIcrWordLocked("moon", false));
    setAllIcrWordLocked(false);
    EXPECT_FALSE(cat->locked);
}

TEST(ICRWordBase, StoredUnlockedWordsMatchByExactName)
{
    // The initialisers are sequence, name and locked flag. "Cow" is stored as locked, so its exact
    // match unlocks nothing.
    WordBaseFile file(kWords, {ICRWord{"", "cat", false}, ICRWord{"", "Cow", true}, ICRWord{"", "Sun", false}});
    ASSERT_EQ(1, file.result);
    EXPECT_FALSE(findIcrWord("cat")->locked);
    EXPECT_TRUE(findIcrWord("cow")->locked);
    // A stored "Sun" is not the word "sun".
    EXPECT_TRUE(findIcrWord("sun")->locked);
}

TEST(ICRWordBase, SavingStoresUnlockedWordsOnly)
{
    WordBaseFile file(kWords, {ICRWord{"old", "Cow", true}, ICRWord{"x", "moon", false}});
    ASSERT_EQ(1, file.result);
    // A copy, since StoredWords returns a reference to the live list that saving changes.
    const std::vector<ICRWord> before = StoredWords();

    // All locked: nothing changes.
    EXPECT_EQ(1, saveIcrDatabase());
    ASSERT_EQ(before.size(), StoredWords().size());
    EXPECT_TRUE(StoredWords()[0].locked);

    // A stored word is unlocked in place, a new one appended unlocked; stored
    // words are never locked again.
    setIcrWordLocked("cow", false);
    setIcrWordLocked("sun", false);
    EXPECT_EQ(1, saveIcrDatabase());
    // "Cow" and "moon" keep places 0 and 1, and "sun" is appended at 2. "Cow" also keeps its
    // stored sequence "old" rather than taking "say_cow" from the file.
    ASSERT_EQ(3u, StoredWords().size());
    EXPECT_FALSE(StoredWords()[0].locked);
    EXPECT_EQ("old", StoredWords()[0].sequence);
    EXPECT_EQ("sun", StoredWords()[2].name);
    EXPECT_EQ("say_sun", StoredWords()[2].sequence);
    EXPECT_FALSE(StoredWords()[2].locked);
    setAllIcrWordLocked(true);
    EXPECT_EQ(1, saveIcrDatabase());
    EXPECT_EQ(3u, StoredWords().size());
    EXPECT_FALSE(StoredWords()[1].locked);
}

TEST(ICRWordBase, BadFilesAreTracedAndLeaveTheBaseEmpty)
{
    struct Case {
        const char* text;
        const char* trace;
    };
    // The first text is well-formed but an object where an array is needed; the second breaks off
    // inside its first element.
    const Case cases[] = {
        {R"({"Component": "word"})", "Invalid dt_array_t value"},
        {"[ {\"Component\": \"word\", ", "Parsing error."},
    };
    for (const Case& c : cases) {
        WordBaseFile file(c.text);
        EXPECT_EQ(0, file.result) << c.text;
        EXPECT_NE(std::string::npos, file.traces.find(c.trace)) << file.traces;
        EXPECT_EQ(nullptr, findIcrWord("word"));
    }
    icrtest::ClearWordBase();
    // Called directly because WordBaseFile always writes the file it loads.
    std::string out = tracesOf([] { EXPECT_EQ(0, loadIcrDatabase("/no/such/ICR.jexon")); });
    EXPECT_NE(std::string::npos, out.find("Load ICR database failed, please check the file name!!")) << out;
    EXPECT_STREQ("", getSelectorSound());
}

}  // namespace
