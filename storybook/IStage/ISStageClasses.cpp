/*
 * Builds the one list of UI classes that the stage module registers. BuildRows joins two sources,
 * the classes written out here and then one popup class for each activity kind, and StageClassRows
 * keeps the result for the life of the program. A base has to stand above the classes derived from
 * it, so a row's position is part of its meaning. The rows hold addresses of the classes' static
 * members, so the class handle is seen as it stands at the time of reading.
 */
#include "IStage/ISStageClassRow.h"

// The stage registers the classes of the later folders too (HUD, controls,
// activity scenes, mini-game scenes): their headers are the only way back.
#include "HUD/ActivityHUD.h"
#include "HUD/IndicatorScene.h"
#include "HUD/MiniGameHUD.h"
#include "HUD/ZuziDorHUD.h"
#include "HUD/ZuziDorHUD_Mini.h"
#include "IStage/ISAccelerometer.h"
#include "IStage/ISActiveText.h"
#include "IStage/ISActivityScene.h"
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
#include "IStage/ISDragAndDropContainer.h"
#include "IStage/ISDragableControl.h"
#include "IStage/ISDynamicContainer.h"
#include "IStage/ISDynamicVisualScene.h"
#include "IStage/ISGlideControl.h"
#include "IStage/ISGlossaryManager.h"
#include "IStage/ISICanRead.h"
#include "IStage/ISListGroup.h"
#include "IStage/ISMediaText.h"
#include "IStage/ISMessageBox.h"
#include "IStage/ISMiniGameScene.h"
#include "IStage/ISNoFocusControl.h"
#include "IStage/ISNotifiableSlider.h"
#include "IStage/ISPhysicsControl.h"
#include "IStage/ISPhysicsScene.h"
#include "IStage/ISRewardPage.h"
#include "IStage/ISRewardScene.h"
#include "IStage/ISRootPopupScene.h"
#include "IStage/ISSFXControl.h"
#include "IStage/ISScene.h"
#include "IStage/ISScriptContainer.h"
#include "IStage/ISShakeHint.h"
#include "IStage/ISSlidingTouchAnim.h"
#include "IStage/ISSortedRenderGroup.h"
#include "IStage/ISSoundSequence.h"
#include "IStage/ISTouchAnimation.h"
#include "IStage/ISVisualTransActionScene.h"
#include "IStage/ISWordBuildItemOri.h"
#include "IStage/ISWordContainer.h"
#include "MiniGames/CatchObject/FrameWork/CatchObjectBlocker.h"
#include "MiniGames/CatchObject/FrameWork/CatchObjectHUD.h"
#include "MiniGames/CatchObject/FrameWork/CatchObjectVehicle.h"
#include "MiniGames/CatchObject/Item/CatchObjectItemFrame.h"
#include "MiniGames/CatchObject/SeaCatch/SeaCatchScene.h"
#include "Tomora/ActivityState/ActivityKinds.h"

#include <vector>

namespace IStage {

namespace {

// The stage's own classes; the activity kinds' popup classes follow them,
// from the table of the kinds.
std::vector<StageClassRow> BuildRows()
{
    // These are 63 rows, which out of the header's total of 71 leaves eight for the activity
    // kinds. Put a new class below the row of its base. StageClassRowOf takes the names, the
    // message procedure, the create, destroy and property functions and the handle from the class
    // itself, so a class lacking one of them does not compile. The order of the includes has no
    // effect on the order of the rows.
    std::vector<StageClassRow> rows = {
        StageClassRowOf<ISSceneBase>(),
        StageClassRowOf<ISScene>(),
        StageClassRowOf<ISCamera>(),
        StageClassRowOf<ISMediaText>(),
        StageClassRowOf<ISActiveText>(),
        StageClassRowOf<ISTouchAnimation>(),
        StageClassRowOf<ISAnimation>(),
        StageClassRowOf<ISDragableImage>(),
        StageClassRowOf<ISDragableContainer>(),
        StageClassRowOf<ISCircleSlider>(),
        StageClassRowOf<ISSFXControl>(),
        StageClassRowOf<ISAutoButton>(),
        StageClassRowOf<ISBinaryChoiceButton>(),
        StageClassRowOf<ISButton>(),
        StageClassRowOf<ISDynamicVisualScene>(),
        StageClassRowOf<ISVisualTransActionScene>(),
        StageClassRowOf<ISMiniGameScene>(),
        StageClassRowOf<ISAutoNavigateScene>(),
        StageClassRowOf<ISRootPopupScene>(),
        StageClassRowOf<ISMessageBox>(),
        StageClassRowOf<ISActivityMessageBox>(),
        StageClassRowOf<ISRewardPage>(),
        StageClassRowOf<ISRewardScene>(),
        StageClassRowOf<ZuziDorHUD>(),
        StageClassRowOf<ZuziDorHUD_Mini>(),
        StageClassRowOf<MiniGameHUD>(),
        StageClassRowOf<ActivityHUD>(),
        StageClassRowOf<ISGlossaryManager>(),
        StageClassRowOf<CatchObjectVehicle>(),
        StageClassRowOf<CatchObjectItemFrame>(),
        StageClassRowOf<CatchObjectBlocker>(),
        StageClassRowOf<SeaCatchScene>(),
        StageClassRowOf<CatchObjectHUD>(),
        StageClassRowOf<ISSortedRenderGroup>(),
        StageClassRowOf<ISAccelerometer>(),
        StageClassRowOf<ISCollisionData>(),
        StageClassRowOf<ISCharacter>(),
        StageClassRowOf<ISDragableControl>(),
        StageClassRowOf<ISSoundSequence>(),
        StageClassRowOf<ISShakeHint>(),
        // The UI runtime knows this class only under the misspelt name.
        StageClassRowOf<ISNotifiableSlider>(),
        StageClassRowOf<ISWordBuildItemOri>(),
        StageClassRowOf<ISScriptContainer>(),
        StageClassRowOf<ISDynamicContainer>(),
        StageClassRowOf<ISDragAndDropContainer>(),
        StageClassRowOf<ISWordContainer>(),
        StageClassRowOf<ISNoFocusControl>(),
        StageClassRowOf<ISPhysicsScene>(),
        StageClassRowOf<ISPhysicsControl>(),
        StageClassRowOf<ISPhysicsPolygon>(),
        StageClassRowOf<ISPhysicsCircle>(),
        StageClassRowOf<ISPhysicsRope>(),
        StageClassRowOf<ISListGroup>(),
        StageClassRowOf<ISAnimationModulator>(),
        StageClassRowOf<ISICanRead>(),
        StageClassRowOf<ISGlideControl>(),
        StageClassRowOf<ISGlideButton>(),
        StageClassRowOf<ISCullControl>(),
        StageClassRowOf<ISCheatSetting>(),
        StageClassRowOf<IndicatorScene>(),
        StageClassRowOf<ISIndicatorButton>(),
        StageClassRowOf<ISActivityScene>(),
        StageClassRowOf<ISSlidingTouchAnim>(),
    };
    size_t count = 0;
    // The kinds' own table sets the order and number of the last rows, so a kind added there gets
    // its popup class listed without a change here. The total given in the header then changes
    // too.
    const Tomora::ActivityKind* kinds = Tomora::ActivityKinds(&count);
    // popupClassRow is called without a test, so every kind has to supply one.
    for (size_t i = 0; i < count; ++i)
        rows.push_back(kinds[i].popupClassRow());
    return rows;
}

}  // namespace

StageClassRow* StageClassRows(size_t* count)
{
    // Built on the first call and not resized afterwards, so the returned pointer stays good until
    // the program's statics are destroyed. The initialisation of a local static runs once even if
    // two threads arrive together. The rows are shared and writable: what one caller changes, the
    // next one sees.
    static std::vector<StageClassRow> rows = BuildRows();
    // A caller may pass null for count when it needs just the rows.
    if (count)
        *count = rows.size();
    return rows.data();
}

}  // namespace IStage
