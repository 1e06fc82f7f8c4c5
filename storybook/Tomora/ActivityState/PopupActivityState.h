// The activity sub-states whose whole activity runs in a stage popup on the
// auxiliary popup layer (binary choice, drag and drop, marksman): entering
// starts the curriculum run and opens the popup with the curriculum, leaving
// ends the run and closes what is left of the popup.
#pragma once
#include "IStage/ISObjectCast.h"
#include "Tomora/tSpreadState.h"
#include "xui/Core/XuiTypes.h"

namespace Tomora {

typedef int (*PopupShowCall)(const char* visual, _XUIOBJ* parent, void* data, unsigned size, const char* skinPath,
                             char* outPrefix);
typedef int (*PopupCloseCall)();

// Starts the curriculum's run, sets the menus and opens the popup of the
// kind's visual on the auxiliary popup layer with the address of *curriculum
// as its user data.
void startPopupActivity(EActivityType type, CurriculaBase** curriculum, bool replayEnabled, char* visualPrefix,
                        PopupShowCall show);
// Ends the run (when there is one) and closes the popup.
void endPopupActivity(CurriculaBase* curriculum, PopupCloseCall close);
// The popup of the kind's visual on the auxiliary popup layer, when it is of
// the kind's popup class; null otherwise.
_XUIOBJ* findActivityPopup(EActivityType type);

template <int N>
class tPopupActivityState : public tActivitySubState<N> {
public:
    // Starts the run of the page's curriculum and opens the popup with the
    // address of mCurricula as its user data. A popup that does not open
    // leaves the page in the activity until the HUD ends it.
    void onEnter() override
    {
        mCurricula = this->enterCurriculum();
        if (mCurricula)
            startPopupActivity(static_cast<EActivityType>(N), &mCurricula, mReplayEnabled, mVisualPrefix, mShow);
    }
    void onExit() override
    {
        this->notify_callbacks();
        endPopupActivity(mCurricula, mClose);
        mCurricula = nullptr;
    }

    // The page's curriculum while the state is active, null otherwise.
    CurriculaBase* mCurricula = nullptr;
    // The prefix under which the popup's skin visuals were loaded; empty
    // when they did not load.
    char mVisualPrefix[128] = {};

protected:
    // replayEnabled: the HUD offers replay from the start; show and close:
    // the stage's calls that open and close the kind's popup.
    tPopupActivityState(bool replayEnabled, PopupShowCall show, PopupCloseCall close)
        : mReplayEnabled(replayEnabled), mShow(show), mClose(close)
    {
    }

    // The kind's popup while it is shown; null otherwise.
    template <class T>
    T* shownPopup() const
    {
        return IStage::ISObjectCast<T>(findActivityPopup(static_cast<EActivityType>(N)));
    }

private:
    const bool mReplayEnabled;
    const PopupShowCall mShow;
    const PopupCloseCall mClose;
};

} // namespace Tomora
