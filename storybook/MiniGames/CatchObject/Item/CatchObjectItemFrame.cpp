/*
 * Passes the control's messages on to the item it owns and answers XUI_S_OK while it has none. An
 * item comes in through SetItem and goes out through DeleteItem, which the destroy message, the
 * destructor and a replacement share.
 */
#include "MiniGames/CatchObject/Item/CatchObjectItemFrame.h"

#include "MiniGames/CatchObject/Item/CatchObjectItemBase.h"

CatchObjectItemFrame::~CatchObjectItemFrame() { DeleteItem(); }

XUIRESULT CatchObjectItemFrame::OnCreate()
{
    mItem = nullptr;
    return XUI_S_OK;
}

void CatchObjectItemFrame::DeleteItem()
{
    if (!mItem)
        return;
    CatchObjectItemBase* item = mItem;
    // Cleared first, so that a message reaching the frame while the item shuts down finds no item,
    // and a second DeleteItem, from the destructor after OnDestroy, has nothing left to delete.
    mItem = nullptr;
    item->OnDestroy();
    delete item;
}

XUIRESULT CatchObjectItemFrame::OnDestroy()
{
    DeleteItem();
    return XUI_S_OK;
}

XUIRESULT CatchObjectItemFrame::OnTimelineEnd(_XUIOBJ* owner, int32_t& handled)
{
    return mItem ? mItem->OnTimelineEnd(owner, handled) : XUI_S_OK;
}

XUIRESULT CatchObjectItemFrame::OnInit(XUIMessageInit* init, int32_t& handled)
{
    return mItem ? mItem->OnInit(init, handled) : XUI_S_OK;
}

XUIRESULT CatchObjectItemFrame::OnTimer(XUIMessageTimer* timer, int32_t& handled)
{
    return mItem ? mItem->OnTimer(timer, handled) : XUI_S_OK;
}

XUIRESULT CatchObjectItemFrame::OnInitResources(XUIMessage* message, int32_t&)
{
    return mItem ? mItem->OnInitResources(message) : XUI_S_OK;
}

XUIRESULT CatchObjectItemFrame::OnPlayVisual(XUIMessagePlayVisual*, int32_t& handled)
{
    // The items play their own ranges; the standard states would undo them.
    handled = 1;
    return XUI_S_OK;
}

void CatchObjectItemFrame::DoAction(int action)
{
    if (mItem)
        mItem->DoAction(action);
}

void CatchObjectItemFrame::Pause(int paused)
{
    if (mItem)
        mItem->Pause(paused);
}

XUIRESULT CatchObjectItemFrame::OnMouseDown(XUIMessageMouse* mouse, int32_t& handled)
{
    return mItem ? mItem->OnMouseDown(mouse, handled) : XUI_S_OK;
}

tMath::tVector<float, 3> CatchObjectItemFrame::GetHotPoint() const
{
    if (!mItem)
        return tMath::tVector<float, 3>(CatchObjectItemBase::kParked, CatchObjectItemBase::kParked, 0.0f);
    return mItem->GetHotPoint();
}

void CatchObjectItemFrame::SetItem(CatchObjectItemBase* item)
{
    // Setting the same item again must stop here, or DeleteItem would destroy it and the frame
    // would keep a dangling pointer.
    if (item == mItem)
        return;
    DeleteItem();
    mItem = item;
}
