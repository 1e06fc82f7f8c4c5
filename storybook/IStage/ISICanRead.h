// "ISICanRead": the I-can-read page. A glide strip of the letters a to z;
// choosing a letter shows its words from the word base as buttons coloured
// by their lock state and gives the letter animation its locked, half-locked
// or complete look. Locked words say themselves, unlocked ones count toward
// the I-can-read achievement. A debug dialog locks and unlocks words by hand.
#pragma once
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "xui/Core/XuiObjectImplBase.h"

struct ICRWord;

namespace IStage {

class ISMediaText;

// The page's debug flag, switched by the cheat settings scene.
void ICR_SetDebug(bool on);
bool ICR_IsDebug();

class ISICanRead : public XuiObjectImplBase<ISICanRead> {
public:
    static constexpr const char* kClassName = "ISICanRead";
    static constexpr const char* kBaseClassName = "ISPhysicsScene";

    static constexpr uint32_t kDestroyTimer = 101;
    static constexpr int32_t kDestroyDelayMs = 1000;

    XUIRESULT OnCreate();
    XUIRESULT OnRender(XUIMessageRender* render, int32_t& handled);
    XUIRESULT OnDestroy();
    XUIRESULT OnNotifyPress(_XUIOBJ* source, int32_t& handled);
    XUIRESULT OnNotifyPressRelease(_XUIOBJ* source, int32_t& handled);
    XUIRESULT OnTransitionStart(XUIMessageTransition* transition, int32_t& handled);
    XUIRESULT OnTimer(XUIMessageTimer* timer, int32_t& handled);
    XUIRESULT OnInitResources(XUIMessage* message, int32_t& handled);
    XUIRESULT OnMouseDown(XUIMessageMouse* mouse, int32_t& handled);

    void CreateGlideControl();
    // The slot of the letter buttons: shows the words of the letter.
    void OnButtonNotify(std::string letter);
    // Queues the current buttons for destruction and makes one per word.
    void InitButton(const std::vector<ICRWord*>& words, std::vector<ISMediaText*>& buttons);
    void ReflushICRPosition();
    void ClearIcrButtonColor();
    // 0 every word locked, 1 some, 2 none (or no words).
    int GetLetterLockedState(const std::vector<ICRWord*>& words);
    ICRWord* FindICRWordByText(const std::string& text);
    std::string FindSequenceByText(const std::string& text);
    void ShowDebugDialog(int show, const char* text, int locked);

    // The word buttons of the chosen letter, in word order.
    std::vector<ISMediaText*> mButtons;
    // The chosen letter's words (owned by the word base), parallel to
    // mButtons.
    std::vector<ICRWord*> mWords;
    _XUIOBJ* mLetterAnimControl = nullptr;
    _XUIOBJ* mGlide = nullptr;
    _XUIOBJ* mGlideContainer = nullptr;
    _XUIOBJ* mLeftArrow = nullptr;
    _XUIOBJ* mRightArrow = nullptr;
    _XUIOBJ* mButtonContainer = nullptr;
    _XUIOBJ* mTouchPopup = nullptr;
    char mCurLetter = 0;
    struct PendingDestroy {
        int32_t remainingMs;
        _XUIOBJ* object;
    };
    std::list<PendingDestroy> mPendingDestroys;
    ICRWord* mCurWord = nullptr;
    _XUIOBJ* mTestText = nullptr;
    _XUIOBJ* mTestLocked = nullptr;
    _XUIOBJ* mTestUnlocked = nullptr;
    _XUIOBJ* mTestLockedAll = nullptr;
    _XUIOBJ* mTestUnlockedAll = nullptr;
    _XUIOBJ* mTestBg = nullptr;

private:
    // The handles of mButtons, checked before a record is used: a page
    // script may have destroyed a button.
    std::vector<_XUIOBJ*> mButtonHandles;
    // The live word buttons with their words.
    template <class F>
    void ForEachButton(F f);
};

}  // namespace IStage
