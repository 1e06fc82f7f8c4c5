/*
 * Fills the global gICRWordBase with words, letters and two sounds from a data file, and answers
 * lookups on it. loadIcrDatabase parses the file into the tree made by the constructor and sends
 * the array's elements to readElement, which sorts them by their "Component" text. Words take
 * their lock state from the player's archive while they are added, so the archive must be ready
 * before a load. Later lock changes stay in memory until saveIcrDatabase writes the unlocked words
 * back. The base owns its records, so looked-up pointers must not be deleted.
 */
#include "DataBase/ICRWordBase.h"

#include "GEBase/trace.h"
#include "UserProfile/ArchiveMess.h"
#include "UserProfile/PlayerProfile.h"
#include "data_tree/dt_core.h"
#include "data_tree/dt_cpp_helper.h"

#include <cstring>

namespace {

void onParseError(dt_enum_compatible_t status, const char* message, const char* excerpt, size_t row, size_t column)
{
    // The texts may be null, which %s does not allow, and the sizes are cast because %d expects an
    // int.
    TRACE_ALWAYS("Parsing error.\nError code: %d, error message: %s\nRow: %d, col: %d\nText: %s...\n",
                 static_cast<int>(status), message ? message : "", static_cast<int>(row), static_cast<int>(column),
                 excerpt ? excerpt : "");
}

// "a" to "z" become "A" to "Z"; every other byte stays.
char initialOf(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalIgnoringAsciiCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    return true;
}

// The string member of an element, empty when it is missing or no string.
std::string memberText(dt_datatree_d* tree, dt_object_d* object, const char* key)
{
    dt::Value name(tree, nullptr, DT_STRING, key);
    dt_value_d* value = nullptr;
    size_t index = 0;
    dt_find_object_member_by_key(tree, object, name, &value, &index);
    char* chars = nullptr;
    if (!value || dt_value_data_as(&chars, value, DT_STRING) != DT_OK || !chars)
        return std::string();
    // The characters are copied into the returned string, so the result does not depend on the
    // tree.
    return chars;
}

// Matches the name exactly, so "Cat" and "cat" are different entries here, unlike in findIcrWord.
// The pointer leads into the archive's own data, and writing through it changes the archive.
ICRWord* storedWord(const std::string& name)
{
    ArchiveMess* misc = GetTitleArchiver()->data_of<ArchiveMess>();
    for (ICRWord& word : misc->mIcrWords)
        if (word.name == name)
            return &word;
    return nullptr;
}

void addWord(const std::string& name, const std::string& sequence)
{
    // Later code reads name[0] as the map key, so a nameless word is ignored.
    if (name.empty())
        return;
    ICRWord* word = new ICRWord();
    word->name = name;
    word->sequence = sequence;
    // A word the archive does not know keeps the default lock state of ICRWord.
    if (const ICRWord* stored = storedWord(name))
        word->locked = stored->locked;
    // Filed under the folded initial, "cat" under 'C', the same key getIcrWordList computes from
    // its argument.
    gICRWordBase.mWords.emplace(initialOf(name[0]), word);
}

void setLetter(char character, const std::string& sequence, bool locked)
{
    // The "locked" and "unlocked" elements of a character share one record, whichever comes first:
    // the first creates it and the second fills the other sequence. 'a' and 'A' get separate
    // records.
    if (ICRLetter* letter = getIcrLetter(character)) {
        (locked ? letter->lockedSequence : letter->unlockedSequence) = sequence;
        return;
    }
    ICRLetter* letter = new ICRLetter();
    letter->letter = character;
    (locked ? letter->lockedSequence : letter->unlockedSequence) = sequence;
    gICRWordBase.addIcrLetter(letter);
}

void readElement(dt_datatree_d* tree, dt_array_d*, dt_value_d* element, size_t)
{
    dt_object_d* object = nullptr;
    // An element that is no object is passed over, and the load still succeeds.
    if (dt_value_data_as(&object, element, DT_OBJECT) != DT_OK || !object)
        return;
    const std::string component = memberText(tree, object, "Component");
    const std::string desc = memberText(tree, object, "ItemDesc");
    const std::string sequence = memberText(tree, object, "Sequence");
    // Matches "word" anywhere in the component and is tested first, whereas the other kinds need
    // the exact text.
    if (component.find("word") != std::string::npos) {
        addWord(desc, sequence);
    } else if (component == "locked" || component == "unlocked") {
        if (!desc.empty())
            setLetter(desc[0], sequence, component == "locked");
    } else if (component == "tnr") {
        const std::string item = memberText(tree, object, "ItemName");
        if (item == "selector")
            gICRWordBase.mSelectorSound = sequence;
        else if (item == "bg_touch")
            gICRWordBase.mBackgroundSound = sequence;
    }
}

}  // namespace

ICanReadWordBase gICRWordBase;

ICanReadWordBase::ICanReadWordBase() { dt_create_datatree(&mTree, onParseError); }

ICanReadWordBase::~ICanReadWordBase()
{
    for (auto& entry : mWords)
        delete entry.second;
    for (auto& entry : mLetters)
        delete entry.second;
    if (mTree) {
        dt_unload_datatree(mTree);
        dt_destroy_datatree(mTree);
    }
}

void ICanReadWordBase::addIcrLetter(ICRLetter* letter)
{
    if (!letter)
        return;
    // Takes ownership: when the character already has a record, the new one is deleted, so the
    // caller must not use the pointer afterwards. The cast keeps keys from 0 to 255 even where
    // char is signed, and getIcrLetter has to cast the same way.
    if (!mLetters.emplace(static_cast<unsigned char>(letter->letter), letter).second)
        delete letter;
}

int loadIcrDatabase(const char* path)
{
    dt_datatree_d* tree = gICRWordBase.mTree;
    // The result is 1 for success and 0 for failure, while the tree loader reports success as 0.
    if (!tree || !path || dt_load_datatree_file(tree, path) != 0) {
        TRACE_ALWAYS("Load ICR database failed, please check the file name!!\n");
        return 0;
    }
    dt_value_d* root = dt_root_value(tree);
    dt_array_d* array = nullptr;
    if (!root || dt_value_data_as(&array, root, DT_ARRAY) != DT_OK || !array) {
        TRACE_ALWAYS("Invalid dt_array_t value");
        return 0;
    }
    dt_foreach_array_elem(tree, array, readElement);
    return 1;
}

int saveIcrDatabase()
{
    ArchiveMess* misc = nullptr;
    for (const auto& entry : gICRWordBase.mWords) {
        const ICRWord* word = entry.second;
        // Locked words are not written, and the archive is not even fetched when no word is
        // unlocked.
        if (word->locked)
            continue;
        if (!misc)
            misc = GetTitleArchiver()->data_of<ArchiveMess>();
        // Looking the name up first avoids a second entry for it. In the new entry the sequence
        // comes before the name; both are strings, so swapping them would still compile.
        if (ICRWord* stored = storedWord(word->name))
            stored->locked = false;
        else
            misc->mIcrWords.push_back(ICRWord{word->sequence, word->name, false});
    }
    return 1;
}

ICRWord* findIcrWord(const std::string& text)
{
    // Walks all words instead of one initial's range and returns the first match in map order, or
    // null.
    for (const auto& entry : gICRWordBase.mWords)
        if (equalIgnoringAsciiCase(entry.second->name, text))
            return entry.second;
    return nullptr;
}

void getIcrWordList(std::vector<ICRWord*>& out, char initial)
{
    // Earlier contents of out are dropped, so an initial without words gives an empty list. 'b'
    // and 'B' give the same words.
    out.clear();
    auto range = gICRWordBase.mWords.equal_range(initialOf(initial));
    for (auto it = range.first; it != range.second; ++it)
        out.push_back(it->second);
}

ICRLetter* getIcrLetter(char letter)
{
    auto found = gICRWordBase.mLetters.find(static_cast<unsigned char>(letter));
    return found == gICRWordBase.mLetters.end() ? nullptr : found->second;
}

int setIcrWordLocked(const std::string& text, bool locked)
{
    ICRWord* word = findIcrWord(text);
    if (!word)
        return 0;
    // Changes only the word in memory; the archive learns of an unlocking at the next
    // saveIcrDatabase.
    word->locked = locked;
    return 1;
}

void setAllIcrWordLocked(bool locked)
{
    for (auto& entry : gICRWordBase.mWords)
        entry.second->locked = locked;
}

// The pointer belongs to the stored string and may go stale when a load assigns a new sound; the
// same holds for the function below.
const char* getSelectorSound() { return gICRWordBase.mSelectorSound.c_str(); }

const char* getBackGoundSound() { return gICRWordBase.mBackgroundSound.c_str(); }
