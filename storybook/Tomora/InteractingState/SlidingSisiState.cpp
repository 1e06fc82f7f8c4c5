/*
 * Moves through a chain of internal states, driven by the finger and by the ends of its own
 * sounds. onUpdate reacts to touches, new letters and the wait after a full slide, while Notify
 * reacts when a sound stops. Both act through switchToInternal, whose full path is letters, word
 * slid, whole word, extra sounds, done and off; a sight word starts at whole word. The steps share
 * one word control, one sound handle and one sound queue.
 */
#include "Tomora/InteractingState/SlidingSisiState.h"

#include "DataBase/ICRWordBase.h"
#include "DataBase/SlidingWord.h"
#include "GEBase/trace.h"
#include "GESound/GESoundAPI.h"
#include "GeneralLibrary/InputSystem/InputManager.h"
#include "IStage/ISAchievement.h"
#include "IStage/ISActiveText.h"
#include "IStage/ISAnim.h"
#include "IStage/ISObjectCast.h"
#include "IStage/ISScene.h"

#include <cstring>
#include <iterator>

namespace Tomora {

namespace {

// The effect played where an I-can-read word was unlocked.
const char* const kUnlockEffect = "icr_normal_anim";
// The pause between the end of the slide and the whole word.
const int kWholeWordDelayMs = 800;

IStage::ISActiveText* asWord(_XUIOBJ* obj) { return obj ? IStage::ISObjectCast<IStage::ISActiveText>(obj) : nullptr; }

// The word control, when it is one and has sliding data.
IStage::ISActiveText* slidingWordOf(_XUIOBJ* obj)
{
    IStage::ISActiveText* word = asWord(obj);
    return word && word->m_pSlidingWord ? word : nullptr;
}

} // namespace

SlidingSisiState::~SlidingSisiState() { GESound::sndStopSound(mSound, false); }

void SlidingSisiState::onEnter()
{
    _XUIOBJ* word = nullptr;
    if (Machine* machine = getMachine())
        machine->getEnterParam().read(word);
    if (!word)
        return;
    if (mWordControl != word) {
        if (IStage::ISActiveText* previous = asWord(mWordControl))
            previous->EndSlidingHighlight(1);
        mWordControl = word;
    }
    const IStage::ISActiveText* active = slidingWordOf(word);
    // A word without sliding data also takes the letters branch, but switchToInternal then only
    // records the state and sounds nothing.
    switchToInternal(active && active->m_pSlidingWord->bSightWord ? ISS_WholeWord : ISS_Letters);
}

void SlidingSisiState::onExit()
{
    GESound::sndStopSound(mSound, false);
    if (IStage::ISActiveText* word = asWord(mWordControl))
        word->EndSlidingHighlight(0);
    // With no word control left, a late Notify returns at once.
    mWordControl = nullptr;
}

void SlidingSisiState::onUpdate(const int& ms)
{
    const IStage::ISActiveText* word = asWord(mWordControl);
    const bool fingerOnWord = word && word->m_bLeaveWatch;
    // A finger that came down somewhere else ends the slide.
    if (InputManager::instance().getTouchScreen().isPointerHit() && !fingerOnWord) {
        toGeneral();
        return;
    }
    // A finger resting on the word keeps the state alive between letters, though their sounds have
    // ended. ISS_WordSlid is exempt because the wait before the whole word passes in silence.
    if (GESound::sndIsCurrentSoundFinished(mSound) && mInternal != ISS_WordSlid && !fingerOnWord) {
        toGeneral();
        return;
    }
    // At 16 ms a step, the count reaches 800 on the 50th update and the 51st starts the whole
    // word. The idle value -1 fits neither branch.
    if (mWaitTime >= 0 && mWaitTime < kWholeWordDelayMs) {
        mWaitTime += ms;
    } else if (mWaitTime >= kWholeWordDelayMs) {
        switchToInternal(ISS_WholeWord);
        // switchToInternal resets the count only when the word has sliding data; without this line
        // the switch would otherwise repeat on each update.
        mWaitTime = -1;
    }
    IStage::ISActiveText* active = asWord(mWordControl);
    if (active && active->m_bNewLetter && !(active->m_pSlidingWord && active->m_pSlidingWord->bSightWord)) {
        // Cleared here so that one new letter is sounded once and not again on the next update.
        active->m_bNewLetter = 0;
        switchToInternal(ISS_Letters);
    }
}

bool SlidingSisiState::onInit() { return true; }

void SlidingSisiState::onDestroy() {}

void SlidingSisiState::toGeneral()
{
    // Must come before the request for General: it stops the sound, ends the highlight and forgets
    // the word.
    switchToInternal(ISS_Off);
    if (Machine* machine = getMachine())
        machine->switchTo(EISS_General);
}

void SlidingSisiState::Notify(const GESound::GESoundFXInstance* instance, GESound::eSFXCallbackMsgType message,
                              GESound::GESoundFXNotifyInfo*)
{
    if (!asWord(mWordControl) || message != GESound::eSFXCallback_Stopped)
        return;
    switch (mInternal) {
    case ISS_WholeWord:
        switchToInternal(ISS_ExtraSounds);
        break;
    case ISS_ExtraSounds:
        // With three entries the index goes 0, 1, 2; the third end makes it 3, which is past the
        // queue and leads to ISS_Done.
        if (++mQueueIndex < static_cast<int>(mQueue.size()))
            playQueued();
        else
            switchToInternal(ISS_Done);
        break;
    case ISS_Letters: {
        // A silent letter's own sounds follow one another.
        const char* ended = instance ? instance->fileName : nullptr;
        if (!ended)
            break;
        for (const _audioSeqPkg& entry : mQueue) {
            // Plain letter sounds report here too, so the queue moves on only when the ended file
            // matches one of its entries. A substring is enough, since playSound turns the entry's
            // name into a path before playing.
            if (std::strstr(ended, entry.filePath.c_str())) {
                if (++mQueueIndex < static_cast<int>(mQueue.size()))
                    playQueued();
                break;
            }
        }
        break;
    }
    default:
        break;
    }
}

void SlidingSisiState::switchToInternal(InternalSlidingState state)
{
    // Recorded before the word is looked up, so the state changes even when there is no sliding
    // word to act on.
    mInternal = state;
    if (state == ISS_WordSlid) {
        mWaitTime = 0;
        return;
    }
    IStage::ISActiveText* word = slidingWordOf(mWordControl);
    if (!word)
        return;
    const SlidingWord& sliding = *word->m_pSlidingWord;
    switch (state) {
    case ISS_Off:
        GESound::sndStopSound(mSound, true);
        word->EndSlidingHighlight(1);
        mWordControl = nullptr;
        break;
    case ISS_Letters:
        soundLetter(*word);
        break;
    case ISS_WholeWord:
        mWaitTime = -1;
        word->BeginSlidingHighlight();
        // Passing this as listener keeps the chain going: the end of this sound makes Notify
        // switch to ISS_ExtraSounds.
        playSound(sliding.wordAudio.fileName.c_str(), sliding.wordAudio.volume, this);
        word->HighlightFullWord();
        break;
    case ISS_ExtraSounds: {
        mQueue.clear();
        // The silent letter's sounds come first, as its sequence or else its single file, and the
        // word's own sequence follows. Two silent sounds and one word sound make a queue of three.
        if (const SlidingPhoneme* silent = sliding.findSilentLetter()) {
            if (!silent->audioSeq.empty()) {
                mQueue.assign(silent->audioSeq.begin(), silent->audioSeq.end());
            } else {
                _audioSeqPkg own;
                own.volume = silent->volume;
                own.filePath = silent->fileName;
                mQueue.push_back(own);
            }
        }
        mQueue.insert(mQueue.end(), sliding.audioSeq.begin(), sliding.audioSeq.end());
        if (mQueue.empty()) {
            switchToInternal(ISS_Done);
            return;
        }
        mQueueIndex = 0;
        playQueued();
        break;
    }
    case ISS_Done:
        // Unlocking has to come before ISS_Off, which clears mWordControl.
        unlockWord(*word);
        word->EndSlidingHighlight(1);
        switchToInternal(ISS_Off);
        break;
    default:
        break;
    }
}

void SlidingSisiState::soundLetter(IStage::ISActiveText& word)
{
    const SlidingWord& sliding = *word.m_pSlidingWord;
    word.BeginSlidingHighlight();
    const int index = word.m_nSlidingIndex;
    if (index >= 0) {
        const SlidingPhoneme* letter = sliding.findPhonemeByIndex(index);
        if (!letter) {
            TraceCategoryGuard guard(kTraceCategoryAll);
            trace("Tomora/SlidingSisiState", __LINE__, false, false, false,
                  "The sliding information of the Word:%s has error.\n", sliding.name.c_str());
        } else if (!letter->bSlidingSilence) {
            playSound(letter->fileName.c_str(), letter->volume, this);
        } else if (word.m_nSlidingRunCount == 0 || index == 0) {
            if (!letter->audioSeq.empty()) {
                mQueue.assign(letter->audioSeq.begin(), letter->audioSeq.end());
                mQueueIndex = 0;
                playQueued();
            } else {
                playSound(letter->fileName.c_str(), letter->volume, this);
            }
        }
    }
    // For "cat" the slide is complete at a run count of 3. The last letter goes on sounding, since
    // ISS_WordSlid stops nothing, and the reset to 0 keeps the same slide from counting again.
    if (word.m_nSlidingRunCount == static_cast<int>(word.m_Word.text.size())) {
        switchToInternal(ISS_WordSlid);
        word.m_nSlidingRunCount = 0;
    }
}

void SlidingSisiState::unlockWord(IStage::ISActiveText& word)
{
    ICRWord* icr = findIcrWord(word.m_Word.text);
    if (!icr || !icr->locked)
        return;
    // Cleared first, so a later slide over the word returns above and brings no second achievement
    // check or effect.
    icr->locked = false;
    ISCore_CheckAchievement(EAT_SlidingPhoneme, std::string());
    float width = 0.0f, height = 0.0f;
    IStage::ISQueryBounds(XuiGetOuter(word.m_hObj), &width, &height);
    // Half the size is the centre in the element's own coordinates: 80 by 40 gives 40, 20, which
    // is then turned into screen coordinates.
    tMath::tVector<float, 2> centre{width * 0.5f, height * 0.5f};
    Xui::XuiTransformPosition_ElementToScreen(centre, XuiGetOuter(word.m_hObj));
    ISAnim_PlaySFX(centre.x, centre.y, kUnlockEffect, "Play", "EndPlay", nullptr, nullptr);
}

void SlidingSisiState::playQueued()
{
    // mQueueIndex must be below the queue's size; callers check this or start at 0 with a queue
    // that is not empty.
    auto entry = std::next(mQueue.begin(), mQueueIndex);
    playSound(entry->filePath.c_str(), entry->volume, this);
}

void SlidingSisiState::playSound(const char* file, int value, GESound::GESoundFXListener* listener)
{
    // mSound holds a single handle, so the earlier sound is stopped before its handle is
    // overwritten and lost.
    GESound::sndStopSound(mSound, false);
    GESound::PlayParams params;
    params.playType = GESound::eSoundPlayType_Once;
    params.volume = 128;
    params.priority = value;
    params.pan = 0;
    params.soundType = GESound::eSoundType_Normal;
    const std::string path = SlidingPhoneme::getFilePath(file ? file : "");
    mSound = GESound::sndPlayByFileName(path.c_str(), &params, listener, 0, 0, 0, 0, -1, nullptr);
}

} // namespace Tomora
