/*
 * Sounds a word through a sequencer cue and keeps the letter highlight in step with it. play
 * stores the word and builds the cue name, and playSound starts the cue with two delegates bound
 * to this object. Cue events then come back through eventCallback to beginHighLightSISI, which
 * marks letters on the stored word. A change to state 0 removes the highlight, forgets the word
 * and calls the exit callback.
 */
#include "Tomora/GlobalSisi.h"

#include "GEBase/trace.h"
#include "IStage/ISActiveText.h"
#include "IStage/ISObjectCast.h"
#include "IStage/ISSndSequencer.h"
#include "IStage/ISText.h"

#include <cstring>

namespace Tomora {

namespace {

IStage::ISActiveText* asWord(_XUIOBJ* obj) { return obj ? IStage::ISObjectCast<IStage::ISActiveText>(obj) : nullptr; }

}  // namespace

GlobalSisi::~GlobalSisi()
{
    // The sequencer holds this player's callbacks until the cue ends.
    if (mInstance && ISSnd_IsSequencePlayingByInstId(mInstance))
        ISSnd_ClearSequenceCallback(mInstance);
}

bool GlobalSisi::play(_XUIOBJ* word)
{
    // The stop needs the word still playing to remove its highlight.
    if (!word) {
        stop();
        mWord = {};
        return true;
    }
    // Stored before the cue starts, because the event callbacks find the word through mWord.
    mWord = LiveObjects::Ref<_XUIOBJ>(word);
    IStage::ISActiveText* active = asWord(word);
    if (!active)
        return false;
    mSoundName = "SISI_" + active->m_Word.text;
    if (playSound())
        return true;
    TraceCategoryGuard guard(kTraceCategoryAll);
    trace("Tomora/GlobalSisi", 0, false, false, false, "GlobalSISI::Couldn't find the %s file, play sisi \"%s\" failed!",
          mSoundName.c_str(), active->m_Word.text.c_str());
    return false;
}

bool GlobalSisi::stop() { return stopSound(); }

bool GlobalSisi::stopSound()
{
    if (mInstance && ISSnd_IsSequencePlayingByInstId(mInstance)) {
        ISSnd_StopSequenceByInstId(mInstance, 1);
        mInstance = 0;
    }
    // If the stop has already reported state 0, the word is forgotten by now and this call just
    // returns 0.
    stopHighLightSISI();
    return true;
}

int GlobalSisi::stopHighLightSISI()
{
    _XUIOBJ* word = mWord.get();
    mWord = {};
    if (!asWord(word))
        return 0;
    return ISText_StopSisi(word);
}

bool GlobalSisi::playSound()
{
    ISSndSeqPlayParam param = {mSoundName.c_str(), 0, -1, 3, 0, nullptr, 1};
    ISSndSeqNotifyDelegates delegates;
    delegates.stateDelegate.bind(this, &GlobalSisi::stateChangedCallback);
    delegates.eventDelegate.bind(this, &GlobalSisi::eventCallback);
    // Zeroed first, so the instance of an earlier cue cannot pass for success when the call gives
    // none.
    mInstance = 0;
    ISSnd_PlaySequenceEx(&param, &delegates, &mInstance);
    return mInstance != 0;
}

void GlobalSisi::stateChangedCallback(const ISSequencerStateChanged& changed)
{
    if (changed.newState != 0)
        return;
    stopHighLightSISI();
    if (mExitCallback)
        mExitCallback();
}

void GlobalSisi::eventCallback(const ISSequencerEvent& event)
{
    if (event.event == 0)
        beginHighLightSISI(event);
}

void GlobalSisi::beginHighLightSISI(const ISSequencerEvent& event)
{
    IStage::ISActiveText* active = asWord(mWord.get());
    if (!active)
        return;
    std::vector<int> indices;
    getHighLightData(event.highlight, event.subId, indices);
    // A cue written for another spelling may name letters the word lacks.
    const int length = static_cast<int>(active->m_Word.text.size());
    std::vector<int> inWord;
    for (int index : indices)
        if (index >= 0 && index < length)
            inWord.push_back(index);
    if (!inWord.empty())
        ISText_PlaySisi(mWord.get(), inWord.data(), static_cast<int>(inWord.size()));
}

void GlobalSisi::getHighLightData(const char* letters, const char* subID, std::vector<int>& indices)
{
    if (!letters || !subID || !*letters || !*subID)
        return;
    std::string digits;
    for (const char* c = subID; *c; ++c)
        if (*c != ',')
            digits += *c;
    if (digits.empty())
        return;
    const size_t count = std::strlen(letters);
    if (count == digits.size()) {
        // One position per letter: letters "sh" with sub-id "2,3" leave the digits "23" and give 2
        // and 3.
        for (char c : digits)
            indices.push_back(c - '0');
    } else if (count > digits.size()) {
        // More letters than digits make a run from the first digit: "igh" with sub-id "1" gives 1,
        // 2, 3. Fewer letters than digits give nothing.
        const int first = digits[0] - '0';
        for (size_t i = 0; i < count; ++i)
            indices.push_back(first + static_cast<int>(i));
    }
}

}  // namespace Tomora
