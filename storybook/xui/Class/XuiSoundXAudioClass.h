// The file sound element: plays its "File", below the scene's base path,
// through the sound system when it is sent sound play, and stops it on sound
// stop and when it is destroyed.
#pragma once

#include <string>

#include "xui/Core/XuiObjectImplBase.h"
#include "xui/Core/XuiProperty.h"

namespace Xui {

class XuiSoundXAudio : public XuiObjectImplBase<XuiSoundXAudio> {
public:
    static constexpr const char* kClassName = "XuiSoundXAudio";
    static constexpr const char* kBaseClassName = "XuiSound";

    static const XUIElementPropDef* _GetPropDef(uint32_t* count);

    XUIRESULT OnDestroy();
    XUIRESULT OnSoundPlay(XUIMessage* message, int32_t& handled);
    XUIRESULT OnSoundStop(XUIMessage* message, int32_t& handled);
    XUIRESULT OnSetSoundVolume(XUIMessage* message, int32_t& handled);

    std::string m_File;
    int32_t m_Handle = -1;  // the sound last started, -1 for none
};

// The "File" setter: an empty text keeps the file; "\" becomes "/".
XUIRESULT XuiSoundXAudio_Path(uint32_t id, void* instance, const XUIElementPropVal* value);

// The path with every "\" turned into "/".
std::string XuiSoundSlashPath(const char* path);

}  // namespace Xui
