/*
 * Checks a database of spelled words that is filled from an XML file: how words are looked up,
 * what attributes turn into, how a failed load ends and how words are copied. Apart from the last
 * two, the tests pass markup to loadWords, which wraps it in a Root element, writes it to a file
 * and loads it, and then read the words back through lookups or the map itself. The last two need
 * no words: one walks the registered classes, the other the folder put in front of audio file
 * names. That folder is shared by the whole process and stays once set, so the steps of that test
 * depend on their order.
 */
#include "DataBase/SlidingSisiBase.h"

#include "ConfigSystem/ConfigFile.h"
#include "DataBaseTestSupport.h"
#include "Tomora/QzEngine.h"

namespace {

std::string slidingXml(const std::string& words) { return "<?xml version=\"1.0\"?><Root>" + words + "</Root>"; }

class SlidingSisiBaseTest : public DataBaseTest {
protected:
    // Loads the words from an XML file in the test's folder.
    void loadWords(const std::string& words)
    {
        // A failed assertion here ends only this helper; the calling test is marked as failed but
        // runs on with whatever the database holds.
        ASSERT_TRUE(db.load(writeFile("sliding.xml", slidingXml(words))));
    }
    // Hands out the database's own word, not a copy, so tests can compare addresses. When the
    // lookup fails, the failure is recorded and a blank word is returned, which lets the remaining
    // expectations run without following a null pointer.
    const SlidingWord& word(const std::string& name)
    {
        const SlidingWord* found = nullptr;
        EXPECT_TRUE(db.getSlidingWord(name, found)) << name;
        // Static because the function returns a reference; a local word would be gone by the time
        // the caller reads it.
        static const SlidingWord none;
        return found ? *found : none;
    }

    SlidingSisiBase db;
};

TEST_F(SlidingSisiBaseTest, WordsAreFoundWhateverTheirCase)
{
    loadWords("<WordSpell Spell=\"CAT\" FilePath=\"cat.wav\"><Letter Spell=\"C\"/><Letter Spell=\"A\"/>"
              "<Letter Spell=\"T\"/></WordSpell>");
    // Word names are folded to lower case when stored and when looked up, so all three spellings
    // reach the entry "cat". The letters keep their case and their order in the file.
    for (const char* name : {"cat", "Cat", "CAT"}) {
        const SlidingWord* found = nullptr;
        ASSERT_TRUE(db.getSlidingWord(name, found)) << name;
        EXPECT_EQ("cat", found->name);
        EXPECT_EQ("cat", found->wordAudio.name);
        EXPECT_EQ("cat.wav", found->wordAudio.fileName);
        EXPECT_EQ(3, found->countOfLetters);
        ASSERT_EQ(3u, found->letterList.size());
        EXPECT_EQ("C", found->letterList[0]->name);
        EXPECT_EQ("A", found->letterList[1]->name);
        EXPECT_EQ("T", found->letterList[2]->name);
    }
    // A failed lookup must leave the caller's pointer alone. It starts at a real word, because a
    // null start could not tell "left alone" from "set to null".
    const SlidingWord* untouched = &word("cat");
    EXPECT_FALSE(db.getSlidingWord("dog", untouched));
    EXPECT_EQ(&word("cat"), untouched);
}

TEST_F(SlidingSisiBaseTest, LaterWordOfTheSameSpellingWins)
{
    loadWords("<WordSpell Spell=\"Sun\" FilePath=\"first.wav\"/><WordSpell Spell=\"sun\" FilePath=\"second.wav\"/>"
              "<WordSpell FilePath=\"nameless.wav\"/>");
    // Three elements make two entries: "Sun" and "sun" fold to the same key, and the later one
    // replaces the first.
    EXPECT_EQ(2u, db.mSlidingWords.size());
    EXPECT_EQ("second.wav", word("sun").wordAudio.fileName);
    // A word without "Spell" is stored under the empty name.
    EXPECT_EQ("nameless.wav", word("").wordAudio.fileName);
}

TEST_F(SlidingSisiBaseTest, AttributesAndTheirDefaults)
{
    loadWords("<WordSpell Spell=\"w\" Volume=\"50\" SightWord=\"true\">"
              "<AudioSeq FilePath=\"after.wav\"/><AudioSeq FilePath=\"loud.wav\" Volume=\"200\"/>"
              "<Letter Spell=\"x\" FilePath=\"x.wav\"/>"
              "<Letter Spell=\"y\" Index=\"3\" Volume=\"100\" SilentLetter=\"true\">"
              "<AudioSeq FilePath=\"s.wav\" Volume=\"50\"/></Letter>"
              "<Letter Spell=\"z\" Index=\"260\" Volume=\"356\" SilentLetter=\"TRUE\"/>"
              "</WordSpell><WordSpell Spell=\"v\" SightWord=\"yes\"/>");
    const SlidingWord& w = word("w");
    EXPECT_TRUE(w.bSightWord);
    EXPECT_FALSE(word("v").bSightWord);
    // A volume is given in percent and stored on a scale where 100 percent is 255: 50 * 255 / 100
    // is 127.5, cut to 127.
    EXPECT_EQ(127, w.wordAudio.volume);
    ASSERT_EQ(2u, w.audioSeq.size());
    EXPECT_EQ(255, w.audioSeq[0].volume);   // no "Volume"
    EXPECT_EQ("after.wav", w.audioSeq[0].filePath);
    // 200 percent gives 510. The value is neither capped at 255 nor cut to 8 bits, unlike the
    // volume of a letter below.
    EXPECT_EQ(510, w.audioSeq[1].volume);   // the whole percent is converted

    const SlidingPhoneme& x = *w.letterList[0];
    EXPECT_EQ(SlidingPhoneme::kNoIndex, x.index);
    // A letter without "Volume" gets 0, whereas an AudioSeq without it gets 255.
    EXPECT_EQ(0, x.volume);
    EXPECT_FALSE(x.bSlidingSilence);
    // A letter without "Index" still answers to 255, so that number cannot be told apart from a
    // real index. Nothing in this word has index 0, hence the null below.
    EXPECT_EQ(&x, w.findPhonemeByIndex(255));
    EXPECT_EQ(nullptr, w.findPhonemeByIndex(0));

    const SlidingPhoneme& y = *w.letterList[1];
    EXPECT_EQ(3, y.index);
    EXPECT_EQ(255, y.volume);
    EXPECT_TRUE(y.bSlidingSilence);
    EXPECT_EQ(&y, w.findSilentLetter());
    ASSERT_EQ(1u, y.audioSeq.size());
    EXPECT_EQ(127, y.audioSeq[0].volume);

    // Index and the letter's Volume keep their low 8 bits: 260 is 4 and 356 is 100.
    const SlidingPhoneme& z = *w.letterList[2];
    EXPECT_EQ(4, z.index);
    // The cut to 8 bits comes before the percent conversion: 356 becomes 100, and 100 percent is
    // 255.
    EXPECT_EQ(255, z.volume);
    // Only the exact spelling "true" counts; "TRUE" leaves the flag off, as "yes" does for
    // SightWord above.
    EXPECT_FALSE(z.bSlidingSilence);
}

TEST_F(SlidingSisiBaseTest, AtMostFourAttachedIndexes)
{
    loadWords("<WordSpell Spell=\"w\"><Letter Spell=\"a\" Index=\"0\"><Attached/><Attached Index=\"1\"/>"
              "<Attached Index=\"2\"/><Attached Index=\"3\"/><Attached Index=\"4\"/><Attached Index=\"5\"/>"
              "</Letter><Letter Index=\"1\"/><Letter Index=\"2\"/><Letter Index=\"3\"/><Letter Index=\"5\"/>"
              "</WordSpell>");
    const SlidingWord& w = word("w");
    // Six Attached elements give four indexes: the one without "Index" takes no place, 1 to 4 fill
    // the list and 5 is dropped.
    EXPECT_EQ(4, w.letterList[0]->numOfAttached);

    // The 42 is there to show that a successful lookup replaces the content of the vector and does
    // not add to it.
    std::vector<int> attached{42};
    ASSERT_TRUE(w.findAttachPhoneme(0, attached));
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), attached);
    // A letter that exists but has nothing attached is still a success, with an empty list.
    // Failure is kept for indexes without a letter and leaves the vector as it was.
    ASSERT_TRUE(w.findAttachPhoneme(1, attached));
    EXPECT_TRUE(attached.empty());

    // Five units: 5 is no place in the word even though a unit has index 5;
    // 4 is a place but no unit has it.
    attached = {42};
    EXPECT_FALSE(w.findAttachPhoneme(5, attached));
    EXPECT_FALSE(w.findAttachPhoneme(4, attached));
    EXPECT_FALSE(w.findAttachPhoneme(-1, attached));
    EXPECT_EQ(std::vector<int>{42}, attached);
    EXPECT_EQ(nullptr, w.findSilentLetter());
}

TEST_F(SlidingSisiBaseTest, NamesBeyondTheirLimitsAreCut)
{
    // 300 characters are cut to 255 and folded, so the key is 255 times "q". The second word has
    // exactly 63 characters and is stored whole.
    const std::string longName(300, 'Q');
    loadWords("<WordSpell Spell=\"" + longName + "\"/><WordSpell Spell=\"" + std::string(63, 'k') + "\"/>");
    std::string stored(255, 'q');
    ASSERT_EQ(1u, db.mSlidingWords.count(stored));
    EXPECT_EQ(stored, db.mSlidingWords[stored]->name);
    // Lookups use the first 63 characters only.
    const SlidingWord* found = nullptr;
    // The name asked for shrinks to 63 characters, which no longer equals the stored key of 255. A
    // word longer than 63 characters is therefore in the map but out of reach of the lookup, while
    // any tail after 63 matching characters is ignored.
    EXPECT_FALSE(db.getSlidingWord(stored, found));
    EXPECT_TRUE(db.getSlidingWord(std::string(63, 'K') + "extra", found));
}

TEST_F(SlidingSisiBaseTest, UnreadableSourcesFailWithTheirReport)
{
    // The report is a fragment to be found in the traced output, not the whole message.
    struct Case {
        const char* name;
        std::string path;
        const char* report;
    };
    const Case cases[] = {
        {"missing", mFolder + "/missing.xml", "Sliding Sisi file not found!"},
        {"malformed", writeFile("bad.xml", "<Root><WordSpell"), "cannot be read"},
        {"no Root", writeFile("noroot.xml", "<Words><WordSpell Spell=\"a\"/></Words>"), "has no Root element"},
        {"a folder", mFolder, "cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts with a word in place, so the empty map at the end shows that a failed
        // load also drops what was loaded before.
        loadWords("<WordSpell Spell=\"old\"/>");
        std::string out = tracesOf([&] { EXPECT_FALSE(db.load(c.path)); });
        EXPECT_EQ(1u, lineCount(out)) << out;
        EXPECT_NE(std::string::npos, out.find(c.report)) << out;
        EXPECT_TRUE(db.mSlidingWords.empty());
    }
}

TEST_F(SlidingSisiBaseTest, CopiesOwnTheirLetters)
{
    loadWords("<WordSpell Spell=\"lamb\" FilePath=\"lamb.wav\" SightWord=\"true\"><AudioSeq FilePath=\"w.wav\"/>"
              "<Letter Spell=\"l\" Index=\"0\"/><Letter Spell=\"b\" Index=\"1\" SilentLetter=\"true\">"
              "<Attached Index=\"0\"/><AudioSeq FilePath=\"b.wav\"/></Letter></WordSpell>");
    const SlidingWord& original = word("lamb");
    // Compares a copy with the original in content, and requires different letter pointers: two
    // words sharing letters would both free them. The silent letter is looked up in the copy to
    // show that nested lists came along too.
    auto expectSame = [&](const SlidingWord& copy) {
        EXPECT_EQ("lamb", copy.name);
        EXPECT_EQ(2, copy.countOfLetters);
        EXPECT_EQ("lamb.wav", copy.wordAudio.fileName);
        EXPECT_TRUE(copy.bSightWord);
        ASSERT_EQ(1u, copy.audioSeq.size());
        ASSERT_EQ(2u, copy.letterList.size());
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_NE(original.letterList[i], copy.letterList[i]);
            EXPECT_EQ(original.letterList[i]->name, copy.letterList[i]->name);
        }
        ASSERT_NE(nullptr, copy.findSilentLetter());
        EXPECT_EQ("b.wav", copy.findSilentLetter()->audioSeq.at(0).filePath);
        std::vector<int> attached;
        EXPECT_TRUE(copy.findAttachPhoneme(1, attached));
        EXPECT_EQ(std::vector<int>{0}, attached);
    };

    {
        // The block ends the lives of both words before the handler is tried, so the original has
        // to survive their destructors.
        SlidingWord copy(original);
        expectSame(copy);
        SlidingWord assigned;
        assigned.letterList.push_back(new SlidingPhoneme());   // freed by the assignment
        assigned = original;
        expectSame(assigned);
        // Assigning a word to itself must keep its letters. An assignment that freed its own
        // letters first would go on to copy freed memory.
        const SlidingWord& itself = assigned;
        assigned = itself;
        expectSame(assigned);
    }

    // The reflection layer copies words through their handler.
    unsigned count = 0;
    const rflx::CustomDataHandler* handler = SlidingSisiBase::_getPropDefs(&count)[0].customHandler;
    ASSERT_NE(nullptr, handler);
    // The handler works on untyped pointers. What clone and create return belongs to the caller
    // and has to go back through destroy.
    void* clone = handler->clone(&original);
    expectSame(*static_cast<SlidingWord*>(clone));
    void* target = handler->create();
    handler->copy(target, &original);
    expectSame(*static_cast<SlidingWord*>(target));
    handler->destroy(clone);
    handler->destroy(target);
    EXPECT_EQ(2u, original.letterList.size());
}

TEST_F(SlidingSisiBaseTest, ClassesAndPropertyTables)
{
    struct Case {
        const char* klass;
        std::vector<std::string> properties;
    };
    // The order counts, since a property's id is its place in the table. The tables do not list
    // all members: index and audioSeq of a letter, for instance, are absent.
    const Case cases[] = {
        {"SlidingPhoneme", {"name", "fileName", "volume", "bSlidingSilence", "attached", "numOfAttached"}},
        {"SlidingWord", {"name", "countOfLetters", "letterList", "wordAudio"}},
        {"SlidingSisiBase", {"mSlidingWords"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.klass);
        rflx::_Class* klass = rflx::findClass(c.klass);
        ASSERT_NE(nullptr, klass);
        EXPECT_EQ(rflx::findClass("RflxObject"), rflx::getBaseClass(klass));
        unsigned count = 0;
        rflx::getClassPropDef(klass, &count);
        ASSERT_EQ(c.properties.size(), count);
        for (unsigned id = 0; id < count; ++id)
            EXPECT_EQ(c.properties[id], rflx::getClassPropertyDefById(klass, id)->name);
        rflx::RflxObject* object = nullptr;
        ASSERT_EQ(rflx::ec_ok, rflx::createObject(c.klass, &object));
        EXPECT_EQ(rflx::ec_ok, rflx::destroyObject(object));
    }
}

TEST_F(SlidingSisiBaseTest, AudioPathsUseTheBookFolderOnceConfigured)
{
    // The folder is process-wide: this is the only test that asks for it.
    Tomora::QzEngine::instance().setBookName("B1");
    gConfigFile.unload();
    EXPECT_EQ("a.wav", SlidingPhoneme::getFilePath("a.wav"));

    // Writes a configuration whose node "B1" matches the book name set above, and loads it in
    // place of the current one. The path is passed to load without its ".xml".
    auto configure = [&](const char* folder) {
        std::string config = std::string("<?xml version=\"1.0\"?><config><node name=\"Book\" nodeType=\"childNode\">"
                                         "<node name=\"B1\" nodeType=\"childNode\"><g nodeType=\"nodeProperty\">"
                                         "<p name=\"SlidingAudioFilesPath\" type=\"string\" value=\"") +
                             folder + "\"/></g></node></node></config>";
        writeFile("config.xml", config);
        gConfigFile.unload();
        ASSERT_TRUE(gConfigFile.load((mFolder + "/config").c_str()));
    };
    configure("");
    EXPECT_EQ("a.wav", SlidingPhoneme::getFilePath("a.wav"));
    configure("Data\\Audio/");
    // Backslashes in the configured folder come out as slashes.
    EXPECT_EQ("Data/Audio/a.wav", SlidingPhoneme::getFilePath("a.wav"));
    configure("Other/");
    // The folder taken at the first successful configuration is kept: "Other/" is loaded but has
    // no effect on later paths.
    EXPECT_EQ("Data/Audio/b.wav", SlidingPhoneme::getFilePath("b.wav"));
    gConfigFile.unload();
}

} // namespace
