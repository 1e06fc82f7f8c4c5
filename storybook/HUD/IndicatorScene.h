// "IndicatorScene": the page-hint button of the compact HUD. On a new page it
// stands for the last hint not given yet; a press plays that hint's sequences
// one after another; it blinks after 5 s shown without a press; once every
// hint is done it plays "Out" and hides, and after 5 s without input it comes
// back when the page has hints done on an earlier visit.
#pragma once
#include "IStage/ISSequencer.h"
#include "Tomora/TomoraTypes.h"
#include "xui/Core/XuiObjectImplBase.h"

#include <vector>

struct XUIMessageTimer;

namespace Tomora {
struct Indicator;
class PageResource;
}

class IndicatorScene : public XuiObjectImplBase<IndicatorScene> {
public:
    static constexpr const char* kClassName = "IndicatorScene";
    static constexpr const char* kBaseClassName = "XuiScene";
    static constexpr uint32_t kTimerId = 205;
    // The cue package of the book's own sequences, where the pages' hints are.
    static constexpr int kBookCuePackage = 0;
    // Seconds without a press before the button blinks, and without input
    // before a hidden button comes back.
    static constexpr float kQuietSeconds = 5.0f;

    virtual ~IndicatorScene() = default;
    virtual int PlaySequence(const char* name, unsigned long userId);

    static XUIRESULT CreateInstance(_XUIOBJ* hObj, void** instance);

    XUIRESULT OnCreate();
    XUIRESULT OnDestroy();
    XUIRESULT OnInit(XUIMessageInit* init, int32_t& handled);
    XUIRESULT OnNotifyPress(_XUIOBJ* control, int32_t& handled);
    XUIRESULT OnTimelineEnd(_XUIOBJ* object, int32_t& handled);
    XUIRESULT OnTimer(XUIMessageTimer* timer, int32_t& handled);

    // A new page: the last hint not given yet is shown; hints done on the
    // last visit count as done on an earlier one.
    void EnterNewPage();
    // Marks the first open hint of that kind done.
    void NotifyIndicatorDone(Tomora::IndicatorType type);
    // The first entry from start on (wrapping) that is not done; -1 when all are.
    int GetNextIndicatorIndex(int start) const;
    int StopPlayingSequence();
    void HideIndicator();
    void SequenceStateChangedCallback(const ISSequencerStateChanged& change);

    int CurrentIndex() const { return m_nCurrent; }
    int OutState() const { return m_nOutState; }
    _XUIOBJ* Button() const { return m_hButton; }

private:
    Tomora::Indicator* Entry(int index) const;
    std::vector<Tomora::Indicator>* List() const;
    int Count() const;
    void ShowButton();
    static float Now();

    _XUIOBJ* m_hButton = nullptr;
    float m_fIdleTime = 0.0f;
    int m_nOutState = 0;
    Tomora::PageResource* m_pPage = nullptr;
    int m_nCurrent = -1;
    float m_fLastActivity = 0.0f;
    ISSndSeqPlayParam m_Param = {};
    ISSndSeqNotifyDelegates m_Delegates;
    unsigned m_nInstance = kNoInstance;
    size_t m_nSequencePos = 0;

    static constexpr unsigned kNoInstance = 0xFFFFFFFFu;
};
