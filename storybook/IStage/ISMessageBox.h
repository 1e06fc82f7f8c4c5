// "ISMessageBox": the stage's pop-up message box, and the functions that open
// the reward, game-pause, yes/no and glossary pop-ups; "ISActivityMessageBox",
// the plain box that ends an activity.
#pragma once
#include <deque>
#include <string>

#include "xui/Core/XuiObjectImplBase.h"

namespace Xui {
struct XuiMessageBoxParams;
}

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

// The kinds of stage pop-up.
enum ISMBPopupType {
    ISMB_None = 0,
    ISMB_VisualDictionary = 1,
    ISMB_Reward = 2,
    ISMB_YesNo = 3,
    ISMB_General = 4,
};

// The user data a box is opened with: its kind and the record of that kind.
struct ISMBPopupData {
    int mType = ISMB_None;
    ISMBVisualDictionary mVisualDictionary;
    ISMBReward mReward;
    ISMBYesNo mYesNo;
};

class ISMessageBox : public XuiObjectImplBase<ISMessageBox> {
public:
    static constexpr const char* kClassName = "ISMessageBox";
    static constexpr const char* kBaseClassName = "XuiMessageBox";

    XUIRESULT OnDestroy();
    XUIRESULT OnNotifyPress(_XUIOBJ* source, int32_t& handled);
    XUIRESULT OnTimelineEnd(_XUIOBJ* hObj, int32_t& handled);
    XUIRESULT OnInit(XUIMessageInit* init, int32_t& handled);
    XUIRESULT OnInitResources(XUIMessage* message, int32_t& handled);
    XUIRESULT OnMouseDown(XUIMessageMouse* mouse, int32_t& handled);

    // Scales and places the control's visual so that it fits the control,
    // centred along the shorter side.
    static void FitVisual(_XUIOBJ* control);

    int m_nPopupType = ISMB_None;
    std::string m_Text;
    std::string m_RewardTitle;
    std::string m_RewardMessage;
    // -1 until the box's resources are made.
    int m_nInstanceId = -1;
    ISMBYesNo m_YesNo;
};

// The plain box that closes an activity: it only adds its closing sound.
class ISActivityMessageBox : public XuiObjectImplBase<ISActivityMessageBox> {
public:
    static constexpr const char* kClassName = "ISActivityMessageBox";
    static constexpr const char* kBaseClassName = "XuiMessageBox";

    XUIRESULT OnTimelineStart(_XUIOBJ* hObj, int32_t& handled);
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
// Opens the only child of the named visual as a box under the parameters'
// parent, readies it and plays its way in; the box in *box when asked. The
// result is the way in's; 0x80004005 for a missing parent, visual or child,
// and on any failure no box is left.
XUIRESULT ISShowMessageBox(Xui::XuiMessageBoxParams* params, _XUIOBJ** box);
// Open a pop-up of the visual under parent; the result of its opening. The
// visual dictionary pauses the book first; the popup root resumes it.
XUIRESULT ISShowMessageBoxGP(const char* visual, _XUIOBJ* parent, int unused);
XUIRESULT ISShowMessageBoxYesNo(const char* visual, _XUIOBJ* parent, int unused, ISMBYesNo* values);
XUIRESULT ISShowVisualDictionary(const char* visual, _XUIOBJ* parent, const ISMBVisualDictionary* entry);

// The id of the box opened last (-1 while one is opening), and the open box
// of an id (null once it is gone).
int ISGetCurrentMessageBoxInstanceId();
_XUIOBJ* ISGetMessageBoxHandleFromId(int id);

// An activity's end box on the current popup page.
XUIRESULT ISShowActivityMessageBox(const char* caption, const char* text, int buttonCount, const char** buttonTexts);

}  // namespace IStage
