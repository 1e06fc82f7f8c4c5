// "ISDynamicVisualScene": the root scene of the effects layer. Effects
// (sparkles, stars) are made on demand from skin visuals, kept in one
// process-wide bank under instance ids, and found and destroyed by id.
#pragma once
#include <vector>

#include "xui/Core/XuiObjectImplBase.h"

namespace IStage {

class ISDynamicVisualScene : public XuiObjectImplBase<ISDynamicVisualScene> {
public:
    static constexpr const char* kClassName = "ISDynamicVisualScene";
    static constexpr const char* kBaseClassName = "XuiScene";

    // Effects only show: touches always go on to the layers beneath.
    XUIRESULT OnHittest(XUIMessageHittest* hit, int32_t& handled);

    struct SFXEntry {
        int id;
        _XUIOBJ* handle;
    };

    // Makes an "ISSFXControl" showing the visual (looked up under prefix)
    // as the last child of parent, or of the effects layer's scene when
    // parent is null; its instance id, -1 when it could not be made.
    static int CreateSFX(const char* visual, _XUIOBJ* parent, const char* prefix);
    // The effect of that id, or null.
    static _XUIOBJ* FindHandleFrom(int id);
    // The id of the effect, or -1 for an object that is no live effect.
    static int FindInstIDFrom(_XUIOBJ* handle);
    // Unlinks the effect and queues it for destruction in the next UI frame;
    // 0, or 0x80004005 when no effect has that id.
    static XUIRESULT DestroySFX(int id);
    // Forgets the effect without destroying it: it is being destroyed.
    static void ForgetSFX(_XUIOBJ* handle);

    // Live effects in creation order.
    static std::vector<SFXEntry> m_bankSFX;
    // The next instance id; ids are never reused during the process.
    static int m_nIndex;
};

}  // namespace IStage
