// "ISSortedRenderGroup": draws the visible leaf elements of its whole subtree
// by their accumulated depth, farthest first, so that elements of different
// branches overlap by depth instead of by tree order.
#pragma once
#include <map>
#include <vector>

#include "xui/Core/XuiObjectImplBase.h"

namespace Xui {
class XuiElement;
}

namespace IStage {

class ISSortedRenderGroup : public XuiObjectImplBase<ISSortedRenderGroup> {
public:
    static constexpr const char* kClassName = "ISSortedRenderGroup";
    static constexpr const char* kBaseClassName = "XuiRadioGroup";

    XUIRESULT OnCreate();
    XUIRESULT OnRender(XUIMessageRender* render, int32_t& handled);
    XUIRESULT OnKeyDown(XUIMessageInput* input, int32_t& handled);
    XUIRESULT OnKeyUp(XUIMessageInput* input, int32_t& handled);

    // Collects the shown elements below element into the depth table, each
    // keyed by depth plus its own z, with the alpha to draw it with; element
    // itself when it is a container (not the group) is rendered unseen first,
    // which brings its subtree's state up to date. A failed render of it is
    // returned and leaves its children out.
    int GetSortedElement(Xui::XuiElement* element, XUIMessageRender* render, float depth);

    // Accumulated depth to the elements collected at it, in collection order.
    std::map<float, std::vector<Xui::XuiElement*>> m_DepthTable;
    std::map<Xui::XuiElement*, float> m_AlphaTable;
};

}  // namespace IStage
