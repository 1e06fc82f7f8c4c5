/*
 * Keeps the settings shared by sound elements and turns property writes into messages to the outer
 * object, where the part that really plays can answer them. The setters in the property table send
 * stop and volume messages at once, while play waits for the commit callback installed by
 * OnCreate. The plain functions at the end read or write the fields directly and send nothing.
 * Volume conversion for the sound system is here too.
 */
#include "xui/Class/XuiSoundClass.h"

#include <cmath>

#include "xui/Class/XuiElementClass.h"
#include "xui/Core/XuiNameTable.h"

using namespace Xui;

namespace {

// (volume + 96) / 102 of the range, truncated and kept inside it: a volume
// above 6 would give more than the range holds.
int ConvertVolume(float volume, float range)
{
    // Volume -45 is halfway, 51 / 102, so a range of 255 gives 127.5 and returns 127. Volume 0
    // gives 240 of 255, or 94 of 100.
    const float scaled = (volume + 96.0f) / 102.0f * range;
    // Written as a negated test so that NaN also ends at 0 instead of reaching the int conversion.
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= range)
        return int(range);
    return int(scaled);
}

}  // namespace

const XUIElementPropDef* XuiSound::_GetPropDef(uint32_t* count)
{
    static XUIElementPropDef table[4];
    static bool filled = false;
    if (!filled) {
        table[0] = XuiPropDef<XuiSound>(
            XuiSharedPropName("Finish"), XUI_EPT_BOOL, &XuiSound::m_Finish, XuiDefault_False(), "checkbox bool");
        table[1] = XuiPropDef<XuiSound>(
            XuiSharedPropName("Loop"), XUI_EPT_BOOL, &XuiSound::m_Loop, XuiDefault_False(), "checkbox bool");
        table[2] = XuiPropDef<XuiSound>(XuiSharedPropName("State"), XUI_EPT_UNSIGNED, &XuiSound::m_State,
            XuiDefault_UnsignedZero(), "checkbox bool");
        // The custom setters are attached before sorting, while the indexes still match the
        // entries filled above.
        table[2].pfnSetProp = &XuiSound_SetState;
        table[3] = XuiPropDef<XuiSound>(
            XuiSharedPropName("Volume"), XUI_EPT_FLOAT, &XuiSound::m_Volume, XuiDefault_FloatZero(), "lineedit float");
        table[3].pfnSetProp = &XuiSound_SetVolume;
        XuiSortPropDefs(table, 4);
        filled = true;
    }
    *count = 4;
    return table;
}

// The state starts at stop, not at the table's default, so that the first
// key frame that sets play starts the sound.
XUIRESULT XuiSound::OnCreate()
{
    if (XuiElement* element = XuiElementFromHandle(m_hObj))
        element->m_pfnCommitPerFrame = &XuiSound_DispatchSoundPlay;
    return XUI_S_OK;
}

XuiSound* Xui::XuiSoundFromHandle(_XUIOBJ* hObj)
{
    _XUIOBJ* part = XuiSound::s_hClass ? XuiDynamicCast(hObj, XuiSound::s_hClass) : nullptr;
    return part ? static_cast<XuiSound*>(part->pInstance) : nullptr;
}

// Only the two changes between play and stop act; other values are just stored. Setting play again
// while the state is play does not restart the sound: it has to pass through stop first.
XUIRESULT Xui::XuiSound_SetState(uint32_t, void* instance, const XUIElementPropVal* value)
{
    if (!value || value->type != XUI_EPT_UNSIGNED)
        return XUI_E_PROPERTY_TYPE;
    XuiSound* sound = static_cast<XuiSound*>(instance);
    const uint32_t from = sound->m_State, to = value->uintVal;
    if (to == XUI_SOUND_STATE_PLAY && from == XUI_SOUND_STATE_STOP) {
        // Play is only marked here, so that other properties of the same frame, such as the file
        // or the volume, are in place before the sound starts.
        sound->m_Dirty = 1;
    } else if (to == XUI_SOUND_STATE_STOP && from == XUI_SOUND_STATE_PLAY) {
        XUIMessage message;
        XuiMessage(&message, XM_SOUND_STOP);
        // Sent before the new state is stored, so a handler of the stop message still reads play.
        XuiSendMessage(XuiGetOuter(sound->m_hObj), &message);
    }
    sound->m_State = to;
    return XUI_S_OK;
}

XUIRESULT Xui::XuiSound_SetVolume(uint32_t, void* instance, const XUIElementPropVal* value)
{
    if (!value || value->type != XUI_EPT_FLOAT)
        return XUI_E_PROPERTY_TYPE;
    XuiSound* sound = static_cast<XuiSound*>(instance);
    // Must be stored before the message goes out: the XAudio element's handler reads m_Volume and
    // ignores the message data.
    sound->m_Volume = value->floatVal;
    float volume = sound->m_Volume;
    XuiSendMessageData(XuiGetOuter(sound->m_hObj), XM_SET_SOUND_VOLUME, &volume, sizeof(volume));
    return XUI_S_OK;
}

void Xui::XuiSound_DispatchSoundPlay(_XUIOBJ* hOuter)
{
    XuiSound* sound = XuiSoundFromHandle(hOuter);
    if (!sound || sound->m_State != XUI_SOUND_STATE_PLAY || !sound->m_Dirty)
        return;
    // Cleared before sending, so one mark gives one play message and a mark set again by a handler
    // is kept for the next commit.
    sound->m_Dirty = 0;
    XUIMessage message;
    XuiMessage(&message, XM_SOUND_PLAY);
    XuiSendMessage(XuiGetOuter(hOuter), &message);
}

int Xui::XuiConvertVolume(const float& volume)
{
    return ConvertVolume(volume, 255.0f);
}

int Xui::XuiConvertVolumeTo0to100(const float& volume)
{
    return ConvertVolume(volume, 100.0f);
}

// Functions

XUIRESULT XuiSoundSetDirty(_XUIOBJ* hObj)
{
    XuiSound* sound = XuiSoundFromHandle(hObj);
    if (!sound)
        return XUI_E_INVALID_OBJECT;
    sound->m_Dirty = 1;
    return XUI_S_OK;
}

int32_t XuiSoundIsDirty(_XUIOBJ* hObj)
{
    XuiSound* sound = XuiSoundFromHandle(hObj);
    return sound ? sound->m_Dirty : 0;
}

int32_t XuiSoundMute(_XUIOBJ* hObj, int32_t muted)
{
    if (XuiSound* sound = XuiSoundFromHandle(hObj))
        sound->m_Muted = muted;
    return muted;
}

int32_t XuiSoundIsMuted(_XUIOBJ* hObj)
{
    XuiSound* sound = XuiSoundFromHandle(hObj);
    return sound ? sound->m_Muted : 0;
}

XUIRESULT XuiSoundSetVolume(_XUIOBJ* hObj, float volume)
{
    _XUIOBJ* part = XuiSound::s_hClass ? XuiDynamicCast(hObj, XuiSound::s_hClass) : nullptr;
    if (!part)
        return XUI_E_INVALID_OBJECT;
    // A sound object whose part has no instance fails with a different code than an object that is
    // no sound.
    if (!part->pInstance)
        return XUI_E_FAIL;
    static_cast<XuiSound*>(part->pInstance)->m_Volume = volume;
    return XUI_S_OK;
}

// The 0 returned for an object that is no sound is also a valid volume, so the result cannot tell
// the two apart.
float XuiSoundGetVolume(_XUIOBJ* hObj)
{
    XuiSound* sound = XuiSoundFromHandle(hObj);
    return sound ? sound->m_Volume : 0.0f;
}

int32_t XuiSoundIsInVisual(_XUIOBJ*)
{
    return 1;
}
