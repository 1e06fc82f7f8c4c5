#include "GE2D/GameObjects/BlockObject.h"

#include "GE2D/XBaseGameWorld.h"
#include "GEBase/RflxDefault.h"

RFLX_AUTO_REGISTER(BlockObject, BlockObject, XEntity, "BlockObject", "XEntity")
RFLX_AUTO_REGISTER(AllLayerBlockObject, AllLayerBlockObject, BlockObject, "AllLayerBlockObject", "BlockObject")

PlayerFilterFunction gDefaultPlayerFilterFunction;
BlockObjectFilterFunction gDefaultBlockObjectFilterFunction;

const rflx::PropDef* BlockObject::_getPropDefs(unsigned* count)
{
    typedef BlockObject B;
    static const rflx::PropDef defs[] = {
        rflx::_addPropDef(0, &B::CollideAnimateNum, rflx::_internal::_memberOffset(&B::CollideAnimateNum), 0,
                          "CollideAnimateNum", nullptr, nullptr, nullptr, rflx::makeDefaultValue(int32_t(1))),
        rflx::_addPropDef(0, &B::IsCanBeDestory, rflx::_internal::_memberOffset(&B::IsCanBeDestory), 1,
                          "IsCanBeDestory", nullptr, nullptr, nullptr, rflx::makeDefaultValue(false)),
        rflx::_addPropDef(0, &B::PlayerResponse, rflx::_internal::_memberOffset(&B::PlayerResponse), 2,
                          "PlayerResponse", nullptr, nullptr, nullptr, rflx::makeDefaultValue(std::string("Slow"))),
    };
    if (count)
        *count = sizeof(defs) / sizeof(defs[0]);
    return defs;
}

bool PlayerFilterFunction::operator()(XObjectID id)
{
    XObject* object = id.getObj(true);
    if (!object || !object->getWorld())
        return false;
    const XObjectID player = object->getWorld()->getPlayerID();
    return player.mPoolIndex == id.mPoolIndex && player.mSlot == id.mSlot;
}

bool BlockObjectFilterFunction::operator()(XObjectID id) { return id.getTypedObj2<BlockObject>() != nullptr; }
