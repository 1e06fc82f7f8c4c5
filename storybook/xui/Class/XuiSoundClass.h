// The sound elements' shared part: the settings every sound element has
// ("State", "Volume", "Loop", "Finish") and the turning of a change of
// "State" into the play and stop messages. A key frame that sets "State" from
// stop (4) to play (2) marks the sound dirty, and once the timeline has
// committed the frame's properties the element is sent sound play; a change
// from play to stop sends sound stop at once.
#pragma once

#include "xui/Core/XuiObjectImplBase.h"
#include "xui/Core/XuiProperty.h"

namespace Xui {

// Values of "State".
enum : uint32_t {
    XUI_SOUND_STATE_PLAY = 2,
    XUI_SOUND_STATE_STOP = 4,
};

class XuiSound : public XuiObjectImplBase<XuiSound> {
public:
    static constexpr const char* kClassName = "XuiSound";
    static constexpr const char* kBaseClassName = "XuiElement";

    static const XUIElementPropDef* _GetPropDef(uint32_t* count);

    XUIRESULT OnCreate();

    int32_t m_Finish = 0;
    int32_t m_Loop = 0;
    uint32_t m_State = XUI_SOUND_STATE_STOP;
    float m_Volume = 0.0f;
    int32_t m_Dirty = 0;
    int32_t m_Muted = 0;
};

// The sound part of an object, or null when it is no sound element.
XuiSound* XuiSoundFromHandle(_XUIOBJ* hObj);

XUIRESULT XuiSound_SetState(uint32_t id, void* instance, const XUIElementPropVal* value);
XUIRESULT XuiSound_SetVolume(uint32_t id, void* instance, const XUIElementPropVal* value);
// The property-commit callback: sends sound play when the state is play and
// the sound is dirty.
void XuiSound_DispatchSoundPlay(_XUIOBJ* hOuter);

// "Volume" runs from -96 (silent) to 6 (full): the sound system's 0 to 255,
// and percent.
int XuiConvertVolume(const float& volume);
int XuiConvertVolumeTo0to100(const float& volume);

}  // namespace Xui

XUIRESULT XuiSoundSetDirty(_XUIOBJ* hObj);
int32_t XuiSoundIsDirty(_XUIOBJ* hObj);
// The flag is kept for its reader; playing does not consult it.
int32_t XuiSoundMute(_XUIOBJ* hObj, int32_t muted);
int32_t XuiSoundIsMuted(_XUIOBJ* hObj);
// Stores the volume without telling the playing sound.
XUIRESULT XuiSoundSetVolume(_XUIOBJ* hObj, float volume);
float XuiSoundGetVolume(_XUIOBJ* hObj);
int32_t XuiSoundIsInVisual(_XUIOBJ* hObj);
