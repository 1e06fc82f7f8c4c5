// The UI class "ISCatchObjectItemFrame": a control that holds one catch item
// and passes it the messages it lives on (its frame timer, timeline ends,
// init). It never plays the control's standard visual states itself.
#pragma once
#include "GEBase/Math/tVector.h"
#include "xui/Core/XuiObjectImplBase.h"

class CatchObjectItemBase;

class CatchObjectItemFrame : public XuiObjectImplBase<CatchObjectItemFrame> {
public:
    static constexpr const char* kClassName = "ISCatchObjectItemFrame";
    static constexpr const char* kBaseClassName = "XuiControl";

    ~CatchObjectItemFrame();

    XUIRESULT OnCreate();
    XUIRESULT OnDestroy();
    XUIRESULT OnTimelineEnd(_XUIOBJ* owner, int32_t& handled);
    XUIRESULT OnInit(XUIMessageInit* init, int32_t& handled);
    XUIRESULT OnTimer(XUIMessageTimer* timer, int32_t& handled);
    XUIRESULT OnInitResources(XUIMessage* message, int32_t& handled);
    XUIRESULT OnPlayVisual(XUIMessagePlayVisual* play, int32_t& handled);

    // Forwards to the item; a frame without one does nothing.
    void DoAction(int action);
    void Pause(int paused);
    XUIRESULT OnMouseDown(XUIMessageMouse* mouse, int32_t& handled);
    // The item's hot point; a frame without an item (the letter kinds) answers
    // the parked point, outside every test box, so that it is cleaned away.
    tMath::tVector<float, 3> GetHotPoint() const;

    // Gives the frame its item, which it owns from then on; an item it held
    // before is destroyed.
    void SetItem(CatchObjectItemBase* item);
    CatchObjectItemBase* GetItem() const { return mItem; }

private:
    void DeleteItem();

    CatchObjectItemBase* mItem = nullptr;
};
