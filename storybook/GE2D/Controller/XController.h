// Controllers steer an entity: once per frame each produces one move command
// and one action command (XCtrCmd) that the entity's states act on. The base
// only clears them; script and player controllers fill them.
#pragma once
#include "GEBase/DataStream.h"

#include <cstdint>

// Command codes. Move codes are bits (left 0x1, up 0x10, right 0x100, down
// 0x1000); 0x1010 exactly is a layer change.
enum eCtrCmd : int32_t {
    eCCMD_UnDefine = 0,
    eCCMD_GoLeft = 0x1,
    eCCMD_GoUp = 0x10,
    eCCMD_GoRight = 0x100,
    eCCMD_GoDown = 0x1000,
    eCCMD_GoLeftUp = 0x11,
    eCCMD_GoLeftDown = 0x1001,
    eCCMD_GoRightUp = 0x110,
    eCCMD_GoRightDown = 0x1100,
    eCCMD_ChangeLayer = 0x1010,
    eCCMD_Stop = 0x7fff0000,
    eCCMD_WaitInteraction = 0x7fff0001,
    eCCMD_Interaction = 0x7fff0002,
    eCCMD_Jump = 0x7fff0003,
    eCCMD_PickUp = 9,
};

struct XCtrCmd {
    FXDataStream<80> mParams;
    int32_t mCode = eCCMD_UnDefine;

    // Code 0 and write position 0; the buffer keeps its bytes.
    void clear()
    {
        mCode = eCCMD_UnDefine;
        mParams.setCurPos(0);
    }
};

class XController {
public:
    virtual ~XController() = default;
    // Clears both commands; true.
    virtual bool update(float dt);
    virtual void clear();
    static void InitializeHook() {}

    XCtrCmd mMoveCmd;
    XCtrCmd mActionCmd;
};
