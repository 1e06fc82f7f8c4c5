#include "IStage/ISVisualTransActionScene.h"

#include "GEBase/Rflx.h"
#include "GEBase/trace.h"
#include "IStage/ISVisualTransAction.h"

namespace IStage {

ISVisualTransActionScene::~ISVisualTransActionScene()
{
    // Actions still queued are dropped without running.
    for (ActionParams& entry : m_Actions)
        DestroyAction(entry.action);
    m_Actions.clear();
}

VisualTransAction* ISVisualTransActionScene::PostAction(const char* className, const char* visual,
                                                        const char* animation, const char* prefix)
{
    VisualTransAction* action = CreateAction(className);
    if (!action)
        return nullptr;
    ActionParams entry;
    entry.action = action;
    entry.visual = visual ? visual : "";
    entry.animation = animation ? animation : "";
    entry.prefix = prefix ? prefix : "";
    m_Actions.push_back(entry);
    return action;
}

VisualTransAction* ISVisualTransActionScene::CreateAction(const char* className)
{
    rflx::RflxObject* object = nullptr;
    if (!className || rflx::createObject(className, &object) != rflx::ec_ok || !object) {
        TRACE_ALWAYS("ISVisualTransActionScene: no action of class \"%s\"", className ? className : "");
        return nullptr;
    }
    if (!rflx::isInstanceOf(object, *VisualTransAction::_class())) {
        TRACE_ALWAYS("ISVisualTransActionScene: \"%s\" is no transition action", className);
        rflx::destroyObject(object);
        return nullptr;
    }
    return static_cast<VisualTransAction*>(object);
}

int ISVisualTransActionScene::DestroyAction(VisualTransAction*& action)
{
    const int result = action ? static_cast<int>(rflx::destroyObject(action)) : 0;
    action = nullptr;
    return result;
}

} // namespace IStage
