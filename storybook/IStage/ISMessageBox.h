// "ISMessageBox": the stage's pop-up message box, and the functions that open
// the reward, game-pause, yes/no and glossary pop-ups.
#pragma once
#include <deque>
#include <string>

#include "xui/Core/XuiObjectImplBase.h"

namespace IStage {

// A reward pop-up's texts; quiet 0 plays the badge sound when it shows.
struct ISMBReward {
    const char* mText1 = nullptr;
    const char* mText2 = nullptr;
    int mQuiet = 0;
};

// The two values of a yes/no pop-up.
struct ISMBYesNo {
    int mValue1 = -1;
    int mValue2 = -1;
};

// A glossary word's pop-up: its sequence, the word, the text and the box's
// message text.
struct ISMBVisualDictionary {
    const char* mSequence = nullptr;
    const char* mWord = nullptr;
    const char* mText = nullptr;
    const char* mDescription = nullptr;
};

class ISMessageBox : public XuiObjectImplBase<ISMessageBox> {
public:
    static constexpr const char* kClassName = "ISMessageBox";
    static constexpr const char* kBaseClassName = "XuiMessageBox";
};

// One queued reward pop-up: its visual under parent with copies of the
// texts; the value stays with the request.
struct _rdparams_ {
    int mKind = 2;
    int mQuiet = 0;
    _XUIOBJ* mParent = nullptr;
    int mValue = 0;
    std::string mVisual;
    std::string mText1;
    std::string mText2;
};

// The reward pop-ups waiting to be shown, first in first out.
extern std::deque<_rdparams_> GRewardPageStack;

// Queues a reward pop-up of the visual under parent; always 0.
int ISShowRewardPage(const char* visual, _XUIOBJ* parent, int value, ISMBReward* reward);
// Open a pop-up of the visual under parent; the result of its opening.
XUIRESULT ISShowMessageBoxGP(const char* visual, _XUIOBJ* parent, int unused);
XUIRESULT ISShowMessageBoxYesNo(const char* visual, _XUIOBJ* parent, int unused, ISMBYesNo* values);
XUIRESULT ISShowVisualDictionary(const char* visual, _XUIOBJ* parent, ISMBVisualDictionary* entry);

}  // namespace IStage
