/*
 * Plays one sound file for a sound element by answering the play, stop and volume messages sent by
 * its XuiSound part. Loop and volume are read from that part when needed, while the file and the
 * handle of the playing instance are kept here. A handle of -1 means nothing is held, and a new
 * play stops the held instance first, so an element has at most one.
 */
#include "xui/Class/XuiSoundXAudioClass.h"

#include "GESound/GESoundAPI.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiSoundClass.h"
#include "xui/Core/XuiNameTable.h"

using namespace Xui;

const XUIElementPropDef* XuiSoundXAudio::_GetPropDef(uint32_t* count)
{
    static XUIElementPropDef table[1];
    static bool filled = false;
    if (!filled) {
        table[0] = XuiPropDef<XuiSoundXAudio>(XuiSharedPropName("File"), XUI_EPT_STRING, &XuiSoundXAudio::m_File,
            XuiDefault_EmptyString(), "lineedit string");
        table[0].pfnSetProp = &XuiSoundXAudio_Path;
        XuiSortPropDefs(table, 1);
        filled = true;
    }
    *count = 1;
    return table;
}

std::string Xui::XuiSoundSlashPath(const char* path)
{
    std::string text(path ? path : "");
    for (char& c : text) {
        if (c == '\\')
            c = '/';
    }
    return text;
}

XUIRESULT Xui::XuiSoundXAudio_Path(uint32_t, void* instance, const XUIElementPropVal* value)
{
    if (!value || value->type != XUI_EPT_STRING)
        return XUI_E_PROPERTY_TYPE;
    // An empty path is accepted but ignored, so the previous file stays set.
    if (!value->strVal || !*value->strVal)
        return XUI_S_OK;
    static_cast<XuiSoundXAudio*>(instance)->m_File = XuiSoundSlashPath(value->strVal);
    return XUI_S_OK;
}

XUIRESULT XuiSoundXAudio::OnDestroy()
{
    if (m_Handle != -1)
        GESound::sndStopSound(m_Handle, true);
    // Reset so that a second call does nothing; OnSoundStop uses this method as well, and the
    // element can play again afterwards.
    m_Handle = -1;
    return XUI_S_OK;
}

XUIRESULT XuiSoundXAudio::OnSoundPlay(XUIMessage*, int32_t& handled)
{
    handled = 1;
    if (m_File.empty())
        return XUI_S_OK;
    XuiSound* sound = XuiSoundFromHandle(m_hObj);
    if (!sound)
        return XUI_S_OK;
    // A looping sound that still plays is not started again.
    if (sound->m_Loop && m_Handle != -1 && GESound::sndFindInstInfo(m_Handle))
        return XUI_S_OK;

    GESound::PlayParams params;
    params.playType = sound->m_Loop ? GESound::eSoundPlayType_Loop : GESound::eSoundPlayType_Once;
    params.volume = XuiConvertVolume(sound->m_Volume);
    params.priority = 128;
    params.pan = 0;
    params.loopCount = 0;
    params.soundType = GESound::eSoundType_Normal;
    params.startSilent = false;
    params.sync = false;

    // Without a base path the file is taken as it stands.
    const char* basePath = XuiBubbleBasePath(XuiGetOuter(m_hObj));
    // The two parts are joined without a separator, so the base path must end in one: "ui\" and
    // "a.wav" give "ui/a.wav". Slashes are converted again because the base path may hold
    // backslashes.
    const std::string path = XuiSoundSlashPath((std::string(basePath ? basePath : "") + m_File).c_str());
    // Stopped before the handle is overwritten; otherwise the old instance could no longer be
    // reached to stop it.
    if (m_Handle != -1)
        GESound::sndStopSound(m_Handle, true);
    m_Handle = GESound::sndPlayByFileName(path.c_str(), &params, nullptr, 0, 0, 0, 0, -1, nullptr);
    return XUI_S_OK;
}

XUIRESULT XuiSoundXAudio::OnSoundStop(XUIMessage*, int32_t& handled)
{
    handled = 1;
    return OnDestroy();
}

XUIRESULT XuiSoundXAudio::OnSetSoundVolume(XUIMessage*, int32_t& handled)
{
    handled = 1;
    XuiSound* sound = XuiSoundFromHandle(m_hObj);
    // With no instance held nothing is lost, since the next play reads m_Volume itself.
    if (m_Handle != -1 && sound)
        GESound::sndSetVolume(m_Handle, XuiConvertVolume(sound->m_Volume));
    return XUI_S_OK;
}
