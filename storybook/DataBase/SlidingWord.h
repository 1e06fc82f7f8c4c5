// One sliding-phoneme word: its letter units in order, the audio of the whole
// word, the sight-word mark and the sounds played once it has been slid
// through. The word owns its letter units.
#pragma once
#include "DataBase/SlidingPhoneme.h"

class SlidingWord : public rflx::RttiBind<SlidingWord, rflx::RflxObject> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(SlidingWord)
    static const rflx::PropDef* _getPropDefs(unsigned* count);

    SlidingWord() = default;
    // Copies clone the letter units, so that every word frees only its own.
    SlidingWord(const SlidingWord& other);
    SlidingWord& operator=(const SlidingWord& other);
    ~SlidingWord();

    // Deletes the letter units.
    void clear();

    const SlidingPhoneme* findSilentLetter() const;
    const SlidingPhoneme* findPhonemeByIndex(int index) const;
    // The attached indexes of the unit with that index; false, with out
    // unchanged, when index is no place in the word or no unit has it.
    bool findAttachPhoneme(int index, std::vector<int>& out) const;

    std::string name;
    int countOfLetters = 0;
    std::vector<SlidingPhoneme*> letterList;
    SlidingPhoneme wordAudio;
    bool bSightWord = false;
    std::vector<_audioSeqPkg> audioSeq;
};
