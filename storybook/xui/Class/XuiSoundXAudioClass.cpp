#include "xui/Class/XuiSoundXAudioClass.h"

#include "xui/Core/XuiNameTable.h"

const XUIElementPropDef* Xui::XuiSoundXAudio::_GetPropDef(uint32_t* count)
{
    static XUIElementPropDef table[1];
    static bool filled = false;
    if (!filled) {
        table[0] = XuiPropDef<XuiSoundXAudio>(XuiSharedPropName("File"), XUI_EPT_STRING, &XuiSoundXAudio::m_File,
            XuiDefault_EmptyString(), "lineedit string");
        XuiSortPropDefs(table, 1);
        filled = true;
    }
    *count = 1;
    return table;
}
