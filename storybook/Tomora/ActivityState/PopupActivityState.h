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
// visual on the auxiliary popup layer with the address of *curriculum as its
// user data.
void startPopupActivity(CurriculaBase** curriculum, const char* visual, bool replayEnabled, char* visualPrefix,
                        PopupShowCall show);
// Ends the run (when there is one) and closes the popup.
void endPopupActivity(CurriculaBase* curriculum, PopupCloseCall close);

template <int N>
class tPopupActivityState : public tActivitySubState<N> {
public:

    // The page's curriculum while the state is active, null otherwise.
    CurriculaBase* mCurricula = nullptr;
    // The prefix under which the popup's skin visuals were loaded; empty
    // when they did not load.
    char mVisualPrefix[128] = {};

protected:
    // Starts the run of the page's curriculum and opens the popup with the
    // address of mCurricula as its user data. A popup that does not open
    // leaves the page in the activity until the HUD ends it.
    void openPopup(const char* visual, bool replayEnabled, PopupShowCall show)
    {
        mCurricula = this->enterCurriculum();
        if (mCurricula)
            startPopupActivity(&mCurricula, visual, replayEnabled, mVisualPrefix, show);
    }

    void closePopup(PopupCloseCall close)
    {
        this->notify_callbacks();
        endPopupActivity(mCurricula, close);
        mCurricula = nullptr;
    }
};

// The popup of the visual's name on the auxiliary popup layer, when it is of
// the class; null otherwise.
_XUIOBJ* findActivityPopup(const char* visual, _XUICLASS* hClass);

template <class T>
T* findActivityPopup(const char* visual)
{
    return IStage::ISObjectCast<T>(findActivityPopup(visual, T::s_hClass));
}

} // namespace Tomora
