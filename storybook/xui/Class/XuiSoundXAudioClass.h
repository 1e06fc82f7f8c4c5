// A sound element that plays a sound file.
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

    std::string m_File;
};

}  // namespace Xui
