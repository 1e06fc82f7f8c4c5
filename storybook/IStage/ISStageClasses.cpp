#include "IStage/ISStageClasses.h"

// The stage registers the classes of the later folders too (HUD, controls,
// activity scenes, mini-game scenes): their headers are the only way back.
#include "HUD/ActivityHUD.h"
#include "HUD/IndicatorScene.h"
#include "HUD/MiniGameHUD.h"
#include "HUD/ZuziDorHUD.h"
#include "HUD/ZuziDorHUD_Mini.h"
#include "IStage/ISAccelerometer.h"
#include "IStage/ISActivityScene.h"
#include "IStage/ISActiveText.h"
#include "IStage/ISAnimation.h"
#include "IStage/ISAnimationModulator.h"
#include "IStage/ISAutoNavigateScene.h"
#include "IStage/ISBinaryChoice.h"
#include "IStage/ISButton.h"
#include "IStage/ISCamera.h"
#include "IStage/ISCharacter.h"
#include "IStage/ISCheatSetting.h"
#include "IStage/ISCircleSlider.h"
#include "IStage/ISCollisionData.h"
#include "IStage/ISCullControl.h"
#include "IStage/ISCutTheRope.h"
#include "IStage/ISDragAndDrop.h"
#include "IStage/ISDragAndDropContainer.h"
#include "IStage/ISDragableControl.h"
#include "IStage/ISDynamicContainer.h"
#include "IStage/ISDynamicVisualScene.h"
#include "IStage/ISEOBAnswer.h"
#include "IStage/ISGlideControl.h"
#include "IStage/ISGlossaryManager.h"
#include "IStage/ISICanRead.h"
#include "IStage/ISListGroup.h"
#include "IStage/ISMarksman.h"
#include "IStage/ISTracing.h"
#include "IStage/ISMediaText.h"
#include "IStage/ISMessageBox.h"
#include "IStage/ISNotifiableSlider.h"
#include "IStage/ISMiniGameScene.h"
#include "IStage/ISPhysicsControl.h"
#include "IStage/ISPhysicsScene.h"
#include "IStage/ISRewardPage.h"
#include "IStage/ISRewardScene.h"
#include "IStage/ISRootPopupScene.h"
#include "IStage/ISSFXControl.h"
#include "IStage/ISScene.h"
#include "IStage/ISScriptContainer.h"
#include "IStage/ISShakeAndDrag.h"
#include "IStage/ISShakeHint.h"
#include "IStage/ISSlidingTouchAnim.h"
#include "IStage/ISSortedRenderGroup.h"
#include "IStage/ISSoundSequence.h"
#include "IStage/ISTouchAnimation.h"
#include "IStage/ISVisualTransActionScene.h"
#include "IStage/ISWordBuildItem.h"
#include "IStage/ISWordBuildItemOri.h"
#include "IStage/ISWordContainer.h"
#include "MiniGames/CatchObject/FrameWork/CatchObjectBlocker.h"
#include "MiniGames/CatchObject/FrameWork/CatchObjectHUD.h"
#include "MiniGames/CatchObject/FrameWork/CatchObjectVehicle.h"
#include "MiniGames/CatchObject/Item/CatchObjectItemFrame.h"
#include "MiniGames/CatchObject/SeaCatch/SeaCatchScene.h"

namespace IStage {

namespace {

// The instance of a class whose own code is not there yet: it passes every
// message on to its base.
class StagePlaceholder : public XuiObjectImplBase<StagePlaceholder> {};

constexpr size_t kStageClassCount = 71;

// The handles of the placeholder rows, one slot per row.
_XUICLASS* g_PlaceholderHandles[kStageClassCount];

template <class T>
StageClassRow Row()
{
    return StageClassRow{T::kClassName, T::kBaseClassName, &T::_ObjectProc, &T::CreateInstance,
                         &T::DestroyInstance, &T::_GetPropDef, &T::s_hClass};
}

StageClassRow* BuildRows()
{
    static StageClassRow rows[kStageClassCount] = {
        Row<ISSceneBase>(),
        Row<ISScene>(),
        Row<ISCamera>(),
        Row<ISMediaText>(),
        Row<ISActiveText>(),
        Row<ISTouchAnimation>(),
        Row<ISAnimation>(),
        Row<ISDragableImage>(),
        Row<ISDragableContainer>(),
        Row<ISCircleSlider>(),
        Row<ISSFXControl>(),
        Row<ISAutoButton>(),
        Row<ISBinaryChoiceButton>(),
        Row<ISButton>(),
        Row<ISDynamicVisualScene>(),
        Row<ISVisualTransActionScene>(),
        Row<ISMiniGameScene>(),
        Row<ISAutoNavigateScene>(),
        Row<ISRootPopupScene>(),
        Row<ISMessageBox>(),
        Row<ISActivityMessageBox>(),
        Row<ISRewardPage>(),
        Row<ISRewardScene>(),
        Row<ZuziDorHUD>(),
        Row<ZuziDorHUD_Mini>(),
        Row<MiniGameHUD>(),
        Row<ActivityHUD>(),
        Row<ISGlossaryManager>(),
        Row<CatchObjectVehicle>(),
        Row<CatchObjectItemFrame>(),
        Row<CatchObjectBlocker>(),
        Row<SeaCatchScene>(),
        Row<CatchObjectHUD>(),
        Row<ISSortedRenderGroup>(),
        Row<ISAccelerometer>(),
        Row<ISCollisionData>(),
        Row<ISCharacter>(),
        Row<ISDragableControl>(),
        Row<ISSoundSequence>(),
        Row<ISShakeAndDrag>(),
        Row<ISShakeHint>(),
        Row<ISMarksman>(),
        Row<ISCutTheRope>(),
        // The UI runtime knows this class only under the misspelt name.
        Row<ISNotifiableSlider>(),
        Row<ISWordBuildItem>(),
        Row<ISWordBuildItemOri>(),
        Row<ISScriptContainer>(),
        Row<ISDragAndDrop>(),
        Row<ISDynamicContainer>(),
        Row<ISDragAndDropContainer>(),
        Row<ISWordContainer>(),
        Row<ISNoFocusControl>(),
        Row<ISPhysicsScene>(),
        Row<ISPhysicsControl>(),
        Row<ISPhysicsPolygon>(),
        Row<ISPhysicsCircle>(),
        Row<ISPhysicsRope>(),
        Row<ISEOBAnswer>(),
        Row<ISListGroup>(),
        Row<ISAnimationModulator>(),
        Row<ISICanRead>(),
        Row<ISGlideControl>(),
        Row<ISGlideButton>(),
        Row<ISCullControl>(),
        Row<ISTracing>(),
        Row<ISCheatSetting>(),
        Row<IndicatorScene>(),
        Row<ISIndicatorButton>(),
        Row<ISActivityScene>(),
        Row<ISBinaryChoice>(),
        Row<ISSlidingTouchAnim>(),
    };
    for (size_t i = 0; i < kStageClassCount; ++i) {
        if (!rows[i].handle)
            rows[i].handle = &g_PlaceholderHandles[i];
    }
    return rows;
}

}  // namespace

StageClassRow* StageClassRows(size_t* count)
{
    static StageClassRow* rows = BuildRows();
    if (count)
        *count = kStageClassCount;
    return rows;
}

}  // namespace IStage
