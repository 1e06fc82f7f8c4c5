/*
 * Manages the ownership of a word's letter units and answers lookups among them. Copying clones
 * each unit, and clear, used by both the destructor and the assignment, frees them. Lookups go by
 * the index stored in a unit, not by its place in the list, and pass over null entries.
 */
#include "DataBase/SlidingWord.h"

const rflx::PropDef* SlidingWord::_getPropDefs(unsigned* count)
{
    static rflx::PropDef defs[4];
    static const bool built = [] {
        defs[0] = RFLX_PROP(SlidingWord, name, 0, "name", nullptr);
        defs[1] = RFLX_PROP(SlidingWord, countOfLetters, 1, "countOfLetters", nullptr);
        defs[2] = RFLX_PROP(SlidingWord, letterList, 2, "letterList", nullptr);
        defs[3] = RFLX_PROP(SlidingWord, wordAudio, 3, "wordAudio", nullptr);
        return true;
    }();
    (void)built;
    if (count)
        *count = 4;
    return defs;
}

namespace {

// Null entries stay null, so the copy keeps the length and order of the list.
std::vector<SlidingPhoneme*> cloneLetters(const std::vector<SlidingPhoneme*>& letters)
{
    std::vector<SlidingPhoneme*> copies;
    copies.reserve(letters.size());
    for (const SlidingPhoneme* letter : letters)
        copies.push_back(letter ? new SlidingPhoneme(*letter) : nullptr);
    return copies;
}

} // namespace

SlidingWord::SlidingWord(const SlidingWord& other)
    : RttiBind(other), name(other.name), countOfLetters(other.countOfLetters),
      letterList(cloneLetters(other.letterList)), wordAudio(other.wordAudio), bSightWord(other.bSightWord),
      audioSeq(other.audioSeq)
{
}

SlidingWord& SlidingWord::operator=(const SlidingWord& other)
{
    if (this == &other)
        return *this;
    // Cloned before clear, so that a failed allocation here leaves the word with its old letters;
    // the swap below hands the clones to the emptied list.
    std::vector<SlidingPhoneme*> letters = cloneLetters(other.letterList);
    clear();
    RttiBind::operator=(other);
    name = other.name;
    countOfLetters = other.countOfLetters;
    letterList.swap(letters);
    wordAudio = other.wordAudio;
    bSightWord = other.bSightWord;
    audioSeq = other.audioSeq;
    return *this;
}

SlidingWord::~SlidingWord() { clear(); }

void SlidingWord::clear()
{
    for (SlidingPhoneme* letter : letterList)
        delete letter;
    letterList.clear();
}

const SlidingPhoneme* SlidingWord::findSilentLetter() const
{
    for (const SlidingPhoneme* letter : letterList)
        if (letter && letter->bSlidingSilence)
            return letter;
    return nullptr;
}

// The first match wins. A unit without an index holds 255, so asking for 255 finds such a unit.
const SlidingPhoneme* SlidingWord::findPhonemeByIndex(int index) const
{
    for (const SlidingPhoneme* letter : letterList)
        if (letter && letter->index == index)
            return letter;
    return nullptr;
}

bool SlidingWord::findAttachPhoneme(int index, std::vector<int>& out) const
{
    // The index must be below the number of units although units are found by their stored index:
    // with three units, 3 is refused even if a unit carries it.
    if (index < 0 || static_cast<size_t>(index) >= letterList.size())
        return false;
    const SlidingPhoneme* letter = findPhonemeByIndex(index);
    if (!letter)
        return false;
    unsigned count = std::min<unsigned>(letter->numOfAttached, SlidingPhoneme::kMaxAttached);
    // Replaces what out held; a unit without attachments gives true and an empty list.
    out.assign(letter->attached._data, letter->attached._data + count);
    return true;
}

RFLX_AUTO_REGISTER(SlidingWord, SlidingWord, rflx::RflxObject, "SlidingWord", "RflxObject")
