// "ISDragAndDrop": the drag-and-drop activity pop-up.
#pragma once
#include "xui/Core/XuiObjectImplBase.h"

namespace IStage {

class ISDragAndDrop : public XuiObjectImplBase<ISDragAndDrop> {
public:
    static constexpr const char* kClassName = "ISDragAndDrop";
    static constexpr const char* kBaseClassName = "XuiMessageBox";

    // 1 level intro, 2 intro, 3 next question, 4 ask, 5 falling words,
    // 6 judge and carry, 7 right answer, 8 wrong answer, 9 retry, 10 after a
    // right answer, 11 (no entry steps), 12 outro, 13 finish.
    enum State : int { DDS_None = 0, DDS_LevelIntro = 1, DDS_Intro = 2, DDS_Ask = 4, DDS_Outro = 12, DDS_Finish = 13 };

    // Enters the state; nothing when it is the current one.
    void SetCurrentState(State s);
    State GetCurrentState() const { return mState; }
    // Closes the activity pop-up at once.
    void PushDown();

    State mState = DDS_None;
};

}  // namespace IStage
