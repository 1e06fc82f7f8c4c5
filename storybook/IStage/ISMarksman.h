// "ISMarksman": the marksman activity pop-up.
#pragma once
#include "xui/Core/XuiObjectImplBase.h"

namespace IStage {

class ISMarksman : public XuiObjectImplBase<ISMarksman> {
public:
    static constexpr const char* kClassName = "ISMarksman";
    static constexpr const char* kBaseClassName = "XuiMessageBox";

    // 1 level intro, 2 intro, 3 next question, 4 ask, 5 aim, 6 drawn,
    // 7 shoot, 8 hit, 9 right answer, 10 wrong answer, 11 retry, 12 (no entry
    // steps), 13 outro, 14 finish.
    enum State : int { MMS_None = 0, MMS_LevelIntro = 1, MMS_Intro = 2, MMS_NextQuestion = 3, MMS_Outro = 13,
                       MMS_Finish = 14 };

    // Enters the state; nothing when it is the current one unless forced.
    void SetCurrentState(State s, bool force);
    State GetCurrentState() const { return mState; }
    // Stops what the pop-up is saying, as before a replay.
    void PushDownLite();
    // Closes the activity pop-up at once.
    void PushDown();

    State mState = MMS_None;
};

}  // namespace IStage
