/*
 * Drives the hint button from the indicator list of the current page. An entry's state is 0 when
 * not given yet, 2 when done on this visit and 1 when done on an earlier one. EnterNewPage has to
 * run first, since it picks the page and the current entry that the other methods work on. A press
 * starts that entry's sequences and the sequencer callback chains them, while NotifyIndicatorDone,
 * not the press, closes an entry. The out state goes from 0 (normal) to 1 ("Out" playing) to 2
 * (hidden), and the timer handles blinking and coming back.
 */
#include "HUD/IndicatorScene.h"

#include "HUD/HUDControls.h"

#include "GeneralLibrary/InputSystem/InputManager.h"
#include "IStage/ISButton.h"
#include "IStage/ISCore.h"
#include "IStage/ISObjectCast.h"
#include "IStage/ISSndSequencer.h"
#include "Tomora/PageResource.h"
#include "Tomora/QzEngine.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiTimer.h"

namespace {

using HUDControls::IsShown;


void PlayVisual(_XUIOBJ* control, const char* name)
{
    if (control)
        XuiControlPlayVisualRange(control, name, nullptr, nullptr);
}

// A newly pressed key, a microphone event of this frame, a touch or a turn of
// the device.
bool AnyInput()
{
    InputManager& input = InputManager::instance();
    GameAccelerometer& turns = input.getAccelerometer();
    // A finger held down counts on every frame, a key only on the frame it goes down. The turn
    // tests are evaluated only while keys, microphone and touch are all idle.
    return input.getGamePad().getKeysPressed() != 0 || input.isMicrophoneEvent() ||
           input.getTouchScreen().isDown() || turns.isTurnLeft() || turns.isTurnRight() || turns.isTurnUp() ||
           turns.isTurnDown();
}

}  // namespace

XUIRESULT IndicatorScene::CreateInstance(_XUIOBJ* hObj, void** instance)
{
    return CreateTaggedInstance(hObj, instance, "IStage/../HUD/IndicatorScene");
}

XUIRESULT IndicatorScene::OnCreate()
{
    // The hints are the page's own sounds, among the book's cues: no cue
    // package has the index -1, so a hint looked up there would never play.
    m_Param.package = kBookCuePackage;
    m_Param.notify = 1;
    m_Delegates.stateDelegate.bind(this, &IndicatorScene::SequenceStateChangedCallback);
    return XUI_S_OK;
}

float IndicatorScene::Now() { return static_cast<float>(ISCore_GetFrameTotalTime()) / 1000.0f; }

// The list of the page entered last, while it is still the current page: a
// page of an unloaded spread is never touched.
std::vector<Tomora::Indicator>* IndicatorScene::List() const
{
    if (!m_pPage || Tomora::QzEngine::instance().getCurPage() != m_pPage)
        return nullptr;
    return &m_pPage->indicatorList;
}

int IndicatorScene::Count() const
{
    std::vector<Tomora::Indicator>* list = List();
    return list ? static_cast<int>(list->size()) : 0;
}

Tomora::Indicator* IndicatorScene::Entry(int index) const
{
    // Count is 0 once the page has changed, so a stale index gives null here and the list is not
    // dereferenced.
    if (index < 0 || index >= Count())
        return nullptr;
    return &(*List())[static_cast<size_t>(index)];
}

int IndicatorScene::PlaySequence(const char* name, unsigned long userId)
{
    m_Param.name = name;
    m_Param.userValue = static_cast<unsigned>(userId);
    m_Param.type = 0;
    int result = ISSnd_PlaySequenceEx(&m_Param, &m_Delegates, &m_nInstance);
    // The instance id is meaningful only after a successful start; kNoInstance keeps later stop
    // and playing checks off a sequence that never ran.
    if (result < 0)
        m_nInstance = kNoInstance;
    else
        ISSnd_SetSequenceManagedByInstId(m_nInstance, 1);
    return result;
}

int IndicatorScene::StopPlayingSequence()
{
    // Returns -1 when no sequence was started, 0 when the last one has already ended, otherwise
    // the result of the stop.
    if (m_nInstance == kNoInstance)
        return -1;
    if (!ISSnd_IsSequencePlayingByInstId(m_nInstance))
        return 0;
    int result = ISSnd_StopSequenceByInstId(m_nInstance, 0);
    m_nInstance = kNoInstance;
    return result;
}

int IndicatorScene::GetNextIndicatorIndex(int start) const
{
    const int count = Count();
    for (int i = 0; i < count; ++i) {
        // The search includes start itself: with 3 entries and start 1 it tries 1, 2, 0. A
        // negative start needs its own branch, as (-1 + 0) % 3 is -1 in C++ and no valid index.
        const int candidate = start < 0 ? i : (start + i) % count;
        if ((*List())[static_cast<size_t>(candidate)].state != 2)
            return candidate;
    }
    return -1;
}

XUIRESULT IndicatorScene::OnInit(XUIMessageInit*, int32_t&)
{
    _XUIOBJ* child = nullptr;
    m_hButton = nullptr;
    // A child of another class is refused, which leaves m_hButton null; the methods that use the
    // button allow for that.
    if (XUI_SUCCEEDED(XuiElementGetChildById(m_hObj, "indicator1", &child)) && child &&
        IStage::ISObjectCast<IStage::ISIndicatorButton>(child))
        m_hButton = XuiGetOuter(child);
    m_nCurrent = -1;
    m_nOutState = 0;
    m_pPage = nullptr;
    XuiSetTimer(m_hObj, kTimerId, 0);
    return XUI_S_OK;
}

XUIRESULT IndicatorScene::OnDestroy()
{
    XuiKillTimer(m_hObj, kTimerId);
    // Stops the hint and unbinds the delegates, which are bound to this object and must not be
    // called once it is gone.
    StopPlayingSequence();
    m_Delegates.stateDelegate.clear();
    m_Delegates.eventDelegate.clear();
    return XUI_S_OK;
}

void IndicatorScene::ShowButton()
{
    if (!m_hButton)
        return;
    XuiElementSetShow(m_hButton, 1);
    PlayVisual(m_hButton, "Normal");
}

void IndicatorScene::EnterNewPage()
{
    m_pPage = Tomora::QzEngine::instance().getCurPage();
    m_nCurrent = -1;
    m_nOutState = 0;
    m_fIdleTime = 0.0f;
    if (Count() == 0) {
        if (m_hButton)
            XuiElementSetShow(m_hButton, 0);
    } else {
        // States 0, 2, 0 become 0, 1, 0 with entry 2 current, because a later open entry replaces
        // an earlier one. If no entry is 0, the button starts hidden and only the timer can bring
        // it back.
        for (int i = 0; i < Count(); ++i) {
            Tomora::Indicator& entry = (*List())[static_cast<size_t>(i)];
            if (entry.state == 0)
                m_nCurrent = i;
            else if (entry.state == 2)
                entry.state = 1;
        }
        if (m_nCurrent >= 0)
            ShowButton();
        else if (m_hButton)
            XuiElementSetShow(m_hButton, 0);
    }
    // A page without hints hides the whole scene, and OnTimer does nothing while the scene is
    // hidden.
    XuiElementSetShow(XuiGetOuter(m_hObj), Count() > 0 ? 1 : 0);
    m_fLastActivity = Now();
}

XUIRESULT IndicatorScene::OnNotifyPress(_XUIOBJ* control, int32_t& handled)
{
    handled = 1;
    const char* id = nullptr;
    if (m_nCurrent < 0 || !control || XUI_FAILED(XuiElementGetId(control, &id)) || !id || !*id)
        return XUI_S_OK;
    m_fIdleTime = 0.0f;
    StopPlayingSequence();
    m_nSequencePos = 0;
    if (Tomora::Indicator* entry = Entry(m_nCurrent)) {
        if (!entry->sequences.empty())
            PlaySequence(entry->sequences.front().c_str(), static_cast<unsigned long>(m_nCurrent));
    }
    // An entry that is still open stays current, since the search begins with it, so another press
    // plays the same hint again from its first sequence.
    m_nCurrent = GetNextIndicatorIndex(m_nCurrent);
    return XUI_S_OK;
}

void IndicatorScene::SequenceStateChangedCallback(const ISSequencerStateChanged& change)
{
    // Only the end of the current entry's sequence moves the chain on. The check for a negative
    // index comes before the cast, which would turn -1 into a large unsigned value.
    if (change.newState != 0 || m_nCurrent < 0 || change.userValue != static_cast<unsigned>(m_nCurrent))
        return;
    m_nInstance = kNoInstance;
    ++m_nSequencePos;
    Tomora::Indicator* entry = Entry(m_nCurrent);
    // With two sequences, the first end moves the position to 1 and plays the second; the next end
    // makes it 2, the size, so the chain stops and both quiet periods start anew.
    if (entry && m_nSequencePos < entry->sequences.size()) {
        PlaySequence(entry->sequences[m_nSequencePos].c_str(), static_cast<unsigned long>(m_nCurrent));
        return;
    }
    m_fIdleTime = 0.0f;
    m_fLastActivity = Now();
}

void IndicatorScene::NotifyIndicatorDone(Tomora::IndicatorType type)
{
    for (int i = 0; i < Count(); ++i) {
        Tomora::Indicator& entry = (*List())[static_cast<size_t>(i)];
        // One call closes one entry: with two open entries of the same type, the second waits for
        // another call. Entries in state 1 count as open here and go to 2.
        if (entry.state == 2 || entry.type != type)
            continue;
        entry.state = 2;
        m_nCurrent = GetNextIndicatorIndex(m_nCurrent);
        // Nothing is left to offer, so the button plays its exit; it is hidden only when
        // OnTimelineEnd sees that visual finish.
        if (m_nCurrent == -1) {
            m_nOutState = 1;
            PlayVisual(m_hButton, "Out");
        }
        return;
    }
}

XUIRESULT IndicatorScene::OnTimelineEnd(_XUIOBJ* object, int32_t& handled)
{
    handled = 1;
    // Other visuals of the button, such as "blink", end here too; the out state of 1 tells the
    // exit apart from them.
    if (object && object == m_hButton && m_nOutState == 1)
        HideIndicator();
    return XUI_S_OK;
}

void IndicatorScene::HideIndicator()
{
    if (m_hButton)
        XuiElementSetShow(m_hButton, 0);
    m_nOutState = 2;
    m_fLastActivity = Now();
}

XUIRESULT IndicatorScene::OnTimer(XUIMessageTimer* timer, int32_t& handled)
{
    if (!timer || timer->nId != kTimerId)
        return XUI_S_OK;
    handled = 1;
    if (!IsShown(XuiGetOuter(m_hObj)) || m_nOutState == 1)
        return XUI_S_OK;
    const float now = Now();
    if (AnyInput())
        m_fLastActivity = now;
    if (!m_hButton)
        return XUI_S_OK;
    if (!IsShown(m_hButton)) {
        if (Count() > 0 && now - m_fLastActivity > kQuietSeconds) {
            // Restarted even when no entry is found below, so a page whose entries are all in
            // state 2 is searched again only after another quiet period.
            m_fLastActivity = now;
            if (m_nCurrent == -1) {
                for (int i = 0; i < Count(); ++i) {
                    if ((*List())[static_cast<size_t>(i)].state == 1) {
                        m_nCurrent = i;
                        break;
                    }
                }
            }
            if (m_nCurrent != -1) {
                ShowButton();
                m_nOutState = 0;
                m_fIdleTime = 0.0f;
            }
        }
    } else if (m_nOutState == 0) {
        // Each tick adds one frame's time, converted from milliseconds to seconds, so 16 adds
        // 0.016.
        m_fIdleTime += static_cast<float>(ISCore_GetFrameDeltaTime()) / 1000.0f;
        if (m_fIdleTime > kQuietSeconds) {
            // A hint that is still sounding suppresses the blink, but the idle time is cleared
            // either way, so the next chance comes a full period later.
            if (m_nInstance == kNoInstance || !ISSnd_IsSequencePlayingByInstId(m_nInstance))
                PlayVisual(m_hButton, "blink");
            m_fIdleTime = 0.0f;
        }
    }
    return XUI_S_OK;
}
