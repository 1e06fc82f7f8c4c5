// A message box: a scene that returns the user's answer.
#pragma once

#include "xui/Core/XuiObjectImplBase.h"

namespace Xui {

class XuiMessageBox : public XuiObjectImplBase<XuiMessageBox> {
public:
    static constexpr const char* kClassName = "XuiMessageBox";
    static constexpr const char* kBaseClassName = "XuiScene";
};

}  // namespace Xui
