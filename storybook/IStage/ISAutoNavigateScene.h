// "ISAutoNavigateScene": a loading page; it is given the scene to move on to
// and keeps it until the page has loaded.
#pragma once
#include <string>

#include "xui/Core/XuiObjectImplBase.h"

struct XuiSceneInitData;

namespace IStage {

class ISAutoNavigateScene : public XuiObjectImplBase<ISAutoNavigateScene> {
public:
    static constexpr const char* kClassName = "ISAutoNavigateScene";
    static constexpr const char* kBaseClassName = "XuiScene";

    // The loading-page part of the object, or null.
    static ISAutoNavigateScene* FromHandle(_XUIOBJ* hObj);

    // Marks a next scene as pending: copies the record's names that are set
    // (a null name keeps the earlier one) and takes its scene object.
    void SetNextSceneData(const XuiSceneInitData& next);
    // A page that goes before moving on takes the scene it kept along.
    XUIRESULT OnDestroy();

    int m_bPending = 0;
    std::string m_NextBasePath;
    std::string m_NextSceneFile;
    std::string m_NextSkin;
    std::string m_NextDefaultSkin;
    _XUIOBJ* m_hNextScene = nullptr;
};

}  // namespace IStage
