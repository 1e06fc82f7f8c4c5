// The HUD that a game world may hold: input, messages, steps and drawing,
// all empty in the base.
#pragma once
#include "GEBase/RflxBind.h"

struct InputMessage;
struct XGameMsg;

class HUDBase : public rflx::RttiBind<HUDBase, rflx::RflxObject> {
public:
    RFLX_CLASS_HANDLE()
    RFLX_CLASS_FACTORY(HUDBase)

    virtual ~HUDBase() = default;
    virtual bool inputMsgHandler(const InputMessage&) { return false; }
    virtual bool messageHandle(const XGameMsg&) { return false; }
    virtual void onUpdate(float) {}
    virtual void onRender() {}
    virtual void onReset() {}
    virtual bool onInit() { return true; }

    bool mVisible = true;
};
