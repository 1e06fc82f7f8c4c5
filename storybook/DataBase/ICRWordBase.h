// The book's I-can-read words: for each word the sound-cue sequence that says
// it and whether the child has unlocked it, for each letter the sequences of
// its locked and unlocked state, and the two sounds of the I-can-read page.
// The word file is read once; the unlocked words are kept in the player's
// progress (the misc archive).
#pragma once
#include <map>
#include <string>
#include <vector>

struct _dt_datatree_detail_t;

struct ICRWord {
    std::string sequence;
    std::string name;
    bool locked = true;
};

struct ICRLetter {
    std::string unlockedSequence;
    std::string lockedSequence;
    char letter = 0;
};

class ICanReadWordBase {
public:
    ICanReadWordBase();
    ~ICanReadWordBase();
    ICanReadWordBase(const ICanReadWordBase&) = delete;
    ICanReadWordBase& operator=(const ICanReadWordBase&) = delete;

    // Takes the letter unless its character already has one (then it is
    // deleted).
    void addIcrLetter(ICRLetter* letter);

    // Letters by their exact byte.
    std::map<unsigned char, ICRLetter*> mLetters;
    // Words by their initial, "a" to "z" folded to upper case; words of one
    // initial in the order read.
    std::multimap<char, ICRWord*> mWords;
    std::string mSelectorSound;
    std::string mBackgroundSound;
    // The loaded file.
    _dt_datatree_detail_t* mTree = nullptr;
};

extern ICanReadWordBase gICRWordBase;

// Loads the book's word file into the word base; 1 on success, 0 on failure.
int loadIcrDatabase(const char* path);
// The unlocked words into the player's progress data; 1.
int saveIcrDatabase();
// The first word whose name equals text ignoring ASCII case, or null.
ICRWord* findIcrWord(const std::string& text);
// The words of that initial ("a" to "z" folded), in the order read.
void getIcrWordList(std::vector<ICRWord*>& out, char initial);
// The letter record of exactly that character, or null.
ICRLetter* getIcrLetter(char letter);
// 1 when the word was found and set, else 0.
int setIcrWordLocked(const std::string& text, bool locked);
void setAllIcrWordLocked(bool locked);
const char* getSelectorSound();
const char* getBackGoundSound();
