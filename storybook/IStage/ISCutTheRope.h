// "ISCutTheRope": the popup in which the cut-the-rope activity is played.
// Three answer tags hang on ropes above six boxes; a swipe draws the light
// knife and cuts the rope it crosses, the cut tag falls into the box below
// it, and the popup reports the tag's text and, once ropes and boxes rest,
// that it has settled. It knows nothing of right and wrong.
#pragma once
#include "IStage/CutableRope.h"
#include "IStage/LightKnife.h"
#include "xui/Core/XuiObjectImplBase.h"

#include <sigc++/sigc++.h>

#include <string>
#include <vector>

class GLTexture;

namespace IStage {

class ISCutTheRope : public XuiObjectImplBase<ISCutTheRope> {
public:
    static constexpr const char* kClassName = "ISCutTheRope";
    static constexpr const char* kBaseClassName = "XuiMessageBox";

    enum { kAnswers = 3, kBoxes = 6, kNoCut = 100 };
    enum : uint32_t { kFrameTimer = 0, kInputTimer = 1 };

    ISCutTheRope();
    ~ISCutTheRope();

    XUIRESULT OnCreate();
    XUIRESULT OnRender(XUIMessageRender* render, int32_t& handled);
    XUIRESULT OnHittest(XUIMessageHittest* hit, int32_t& handled);
    XUIRESULT OnDestroy();
    XUIRESULT OnWantFocus(int32_t* want, int32_t& handled);
    XUIRESULT OnNotifyTimelineStateChanged(_XUIOBJ* source, ISTimelineStateChanged* changed, int32_t& handled);
    XUIRESULT OnTimelineEnd(_XUIOBJ* hObj, int32_t& handled);
    XUIRESULT OnInit(XUIMessageInit* init, int32_t& handled);
    XUIRESULT OnTimer(XUIMessageTimer* timer, int32_t& handled);
    XUIRESULT OnInitResources(XUIMessage* message, int32_t& handled);

    // Hangs answers[0..2], shuffled, on new ropes; fewer than three answers
    // are traced and change nothing.
    void ShowAnswers(std::vector<const char*>& answers);
    void EnableCut();
    void DisableCut();
    void Close();
    void ShowGood();
    void ShowGood2();
    void ShowBad();
    int ShowOutro() { return 0; }

    // The frame and input steps of the timers, by their frame time.
    void FrameUpdate(float frameMs);
    void InputUpdate();

    // The text of the tag that landed in its box.
    sigc::signal<void, const char*> mSigDropped;
    // Ropes and boxes have come to rest.
    sigc::signal<void> mSigSettled;

    std::vector<SharedPtr<CutTheRope::CutableRope>> mRopes;
    _XUIOBJ* mAnswers[kAnswers] = {};
    _XUIOBJ* mTexts[kAnswers] = {};
    XUIVector mAnswerHome[kAnswers] = {};
    _XUIOBJ* mBoxes[kBoxes] = {};
    XUIVector mBoxHome[kBoxes] = {};
    XUIVector mTextOffset[kAnswers] = {};
    float mAnswerWidth[kAnswers] = {};
    float mAnswerHeight[kAnswers] = {};
    int mCutIndex = kNoCut;
    // Copied, not pointed to: the tag's text changes with the next question.
    bool mHasCutText = false;
    std::string mCutText;
    bool mTimelineEnded = false;
    bool mBoxesSettled = false;
    bool mCutDisabled = true;
    bool mPhysicsRunning = false;
    XUIVector mLastBoxPos = {};
    LightKnife mKnife;
    // The prefix of the skin the popup was opened with; freed with it.
    std::string mSkinPrefix;
    GLTexture* mRopeTexture = nullptr;
    GLTexture* mKnifeTexture = nullptr;

private:
    void PlaceUnderTail(int k);
    void PlaceText(int k, const XUIVector& answerPos);
    void ReleaseTextures();
};

}  // namespace IStage
