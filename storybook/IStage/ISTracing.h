// "ISTracing": the popup in which the child traces a letter. It loads the
// letter's task file, places its strokes on the "Letter" element, shows the
// guide dots on the current stroke, judges the finger every frame, draws the
// finger's trail and reports what happens through its signals; the tracing
// state decides when input runs and which animations play.
#pragma once
#include <sigc++/signal.h>

#include <cstdint>
#include <vector>

#include "GEBase/Math/tVector.h"
#include "xui/Core/XuiObjectImplBase.h"

class GLTexture;
class Letter;
struct ISTimelineStateChanged;

namespace Misc {
class Brush;
}

namespace IStage {

class ISTracing : public XuiObjectImplBase<ISTracing> {
public:
    static constexpr const char* kClassName = "ISTracing";
    static constexpr const char* kBaseClassName = "XuiMessageBox";

    // What the next animation end means.
    enum TracingAnimFlag : int32_t {
        TAF_Intro = 0,
        TAF_StrokeFinish = 1,
        TAF_LetterFinish = 2,
        TAF_OutSide = 3,
        TAF_Touch = 5,
    };

    ISTracing();

    XUIRESULT OnRender(XUIMessageRender* render, int32_t& handled);
    XUIRESULT OnDestroy();
    XUIRESULT OnNotifyTimelineStateChanged(_XUIOBJ* source, ISTimelineStateChanged* changed, int32_t& handled);
    XUIRESULT OnInit(XUIMessageInit* init, int32_t& handled);
    XUIRESULT OnTimer(XUIMessageTimer* timer, int32_t& handled);
    XUIRESULT OnInitResources(XUIMessage* message, int32_t& handled);

    void Close();
    void ShowIntro();
    void ShowStrokeFinish();
    void ShowLetterFinish();
    void ShowDots(bool show);
    // The out-of-path feedback: "OutSide" on the letter, whose end brings
    // the input back (flag 3).
    void ShowOutSide();
    void ShowTutorial(float duration);

    // Whether the letter loaded with strokes that all have samples; input
    // stays off otherwise.
    bool IsTraceable() const;

    sigc::signal<void()> mOutSideSignal;
    sigc::signal<void()> mLiftUpSignal;
    sigc::signal<void()> mStrokeFinishSignal;
    sigc::signal<void()> mLetterFinishSignal;
    sigc::signal<void(TracingAnimFlag)> mAnimEndSignal;

    bool mInputEnabled = true;
    bool mTouching = false;
    bool mTutorial = false;
    Letter* mLetter = nullptr;
    Misc::Brush* mBrush = nullptr;
    _XUIOBJ* mLetterAnim = nullptr;
    TracingAnimFlag mEventCode = TAF_Touch;
    std::vector<_XUIOBJ*> mGuideDots;
    GLTexture* mBrushTexture = nullptr;
    float mTutorialDuration = 0.0f;
    float mTutorialPos = 0.0f;

private:
    void ISInitGuideDots();
    void RefreshGuideDots();
    void SynchronizeGuideDots(tMath::tVector<float, 3> position);
    void ClearGuideDots();
    void UpdateInput();
    void UpdateTutorial(float ms);
    // Plays the named frame of the letter to its timeline's end with an end
    // notification; nothing without the letter element.
    void PlayLetter(const char* name);
    _XUIOBJ* GreenDot() const { return mGuideDots.size() > 0 ? mGuideDots[0] : nullptr; }
    void ReleaseResources();

    bool mTraceable = false;
};

}  // namespace IStage
