/*
 * Two timers drive the popup. The frame timer steps the knife and ropes, moves the tags and emits
 * the signals, while the input timer, running between EnableCut and DisableCut, turns drags into
 * cuts. A cut records its slot and text and appends the falling piece behind the three hanging
 * ropes; the frame step reads that state to carry the tag down. ShowAnswers resets it for each
 * question and relies on the home positions from OnInit and the tag sizes from OnInitResources.
 * The ShowGood, ShowGood2 and ShowBad steps then play the outcome for the slot that was cut.
 */
#include "IStage/ISCutTheRope.h"

#include "GEBase/Math/tRandom.h"
#include "GEBase/trace.h"
#include "GERender/GLTextureManager.h"
#include "GERender/RHI.h"
#include "GeneralLibrary/InputSystem/InputManager.h"
#include "IStage/ISAnim.h"
#include "IStage/ISCastTo.h"
#include "IStage/ISCore.h"
#include "IStage/ISDialog.h"
#include "IStage/ISAnimationModulator.h"
#include "IStage/ISScene.h"
#include "IStage/ISStageContext.h"
#include "IStage/ISWordContainer.h"
#include "ZuziDor/ZuziDorConfig.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiMessageBoxClass.h"
#include "xui/Class/XuiVisualClass.h"
#include "xui/Core/XuiTimeline.h"
#include "xui/Core/XuiTimer.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

using namespace Xui;

namespace IStage {

namespace {

const float kKnifeWidth = 6.0f;
// The ropes the scene hangs, and the weight added at the tail so that the
// tag hangs straight.
struct RopeMake {
    unsigned particles;
    float length;
    float mass;
    float tailExtraMass;
};
const RopeMake kRope = {10, 100.0f, 2.0f, 2.0f};
// Timeline frames per second, for the fade of the good answer's rope.
const float kFramesPerSecond = 60.0f;

std::string Named(const char* base, int n)
{
    // Holds 31 characters and the terminator; a longer name is cut short, not overrun.
    char name[32];
    std::snprintf(name, sizeof name, "%s%d", base, n);
    return name;
}

// A missing element reads as the origin, so callers may pass the result of a failed search.
XUIVector PositionOf(_XUIOBJ* element)
{
    XUIVector position = {0.0f, 0.0f, 0.0f};
    if (element)
        XuiElementGetPosition(element, &position);
    return position;
}

void SetPosition(_XUIOBJ* element, const XUIVector& position)
{
    if (element)
        XuiElementSetPosition(element, &position);
}

void SetScale(_XUIOBJ* element, const XUIVector& scale)
{
    if (element)
        XuiElementSetScale(element, &scale);
}

// Width and height as the element answers the bounds query; false when it
// does not answer.
bool BoundsOf(_XUIOBJ* element, float& width, float& height)
{
    if (!element)
        return false;
    XUIMessageGetBounds bounds = {0.0f, 0.0f};
    XUIMessage message;
    XuiMessage(&message, XM_GET_BOUNDS);
    message.cbData = sizeof(bounds);
    message.pvData = &bounds;
    // Success alone does not prove that someone filled in the bounds, so the handled flag is
    // tested too. On failure the caller's width and height stay as they were.
    if (XUI_FAILED(XuiSendMessage(element, &message)) || !message.bHandled)
        return false;
    width = bounds.width;
    height = bounds.height;
    return true;
}

// True when the animation started.
bool Play(_XUIOBJ* control, const char* name)
{
    return control && ISAnim_Play(control, name, nullptr, 1, 0, nullptr) == 1;
}

std::string ConfigValue(const std::string& key)
{
    std::string value;
    ZuziDorConfig::GetParam(value, key);
    return value;
}

GLTexture* LoadConfiguredTexture(const std::string& key)
{
    const std::string name = ConfigValue(key);
    if (name.empty()) {
        TRACE_ALWAYS("ISCutTheRope: no \"%s\"; drawn without a texture", key.c_str());
        return nullptr;
    }
    GLTextureManager* manager = gxGetTextureManager();
    return manager ? manager->LoadTextureNoExpand(name.c_str(), nullptr, nullptr, false) : nullptr;
}

} // namespace

ISCutTheRope::ISCutTheRope() : mKnife(kKnifeWidth, tMath::tVector<float, 4>(1.0f, 1.0f, 1.0f, 1.0f)) {}

// Another popup may have installed its own texture meanwhile, so the shared pointer is cleared
// only while it still equals this one's.
ISCutTheRope::~ISCutTheRope()
{
    // The ropes' shared texture must not outlive the popup that loaded it.
    if (CutTheRope::CutableRope::mTexture == mRopeTexture)
        CutTheRope::CutableRope::SetTexture(nullptr);
}

XUIRESULT ISCutTheRope::OnCreate()
{
    // kNoCut is 100, outside the slots 0 to 2, so the range checks on mCutIndex read it as no cut.
    mCutIndex = kNoCut;
    mHasCutText = false;
    mCutDisabled = true;
    return XUI_S_OK;
}

XUIRESULT ISCutTheRope::OnInit(XUIMessageInit* init, int32_t&)
{
    // The size check keeps init data of another kind from being read as ISActivityInitData; the
    // skin prefix then stays empty and OnDestroy frees no skin.
    const auto* data = init ? static_cast<const ISActivityInitData*>(init->pvInitData) : nullptr;
    if (data && data->cbSize == sizeof(ISActivityInitData) && data->szPrefix)
        mSkinPrefix = data->szPrefix;
    m_hObj->renderDelegate.Bind<ISCutTheRope, &ISCutTheRope::OnRender>(this);
    // The frame time at the first popup of the process.
    static const int TickInterval = ISCore_GetFrameDeltaTime();
    XuiSetTimer(m_hObj, kFrameTimer, TickInterval);
    _XUIOBJ* outer = XuiGetOuter(m_hObj);
    // Element names count from 1, so slot 0 is "answer1" with "textanswer1". The home positions
    // are taken now because the tags are moved about later, and both the rope heads and the
    // landing spots are worked out from them.
    for (int k = 0; k < kAnswers; ++k) {
        mAnswers[k] = Xui::XuiFindChild(outer, Named("answer", k + 1).c_str(), nullptr);
        mTexts[k] = Xui::XuiFindChild(outer, Named("textanswer", k + 1).c_str(), nullptr);
        mAnswerHome[k] = PositionOf(mAnswers[k]);
        if (!mAnswers[k])
            TRACE_ALWAYS("ISCutTheRope: the popup has no \"%s\"", Named("answer", k + 1).c_str());
    }
    // Slot k owns the boxes k and k + kAnswers: slot 1 uses mBoxes[1] and mBoxes[4], that is
    // "box2" and "box5".
    for (int b = 0; b < kBoxes; ++b) {
        mBoxes[b] = Xui::XuiFindChild(outer, Named("box", b + 1).c_str(), nullptr);
        mBoxHome[b] = PositionOf(mBoxes[b]);
    }
    return XUI_S_OK;
}

XUIRESULT ISCutTheRope::OnInitResources(XUIMessage* message, int32_t& handled)
{
    // The base gets the message first and the tags are measured afterwards. It is marked handled
    // even on failure, since the base has already had its turn.
    XUIRESULT hr = message ? XuiSendMessageToBase(m_hObj, message) : XUI_S_OK;
    handled = 1;
    if (XUI_FAILED(hr))
        return hr;
    for (int k = 0; k < kAnswers; ++k)
        BoundsOf(mAnswers[k], mAnswerWidth[k], mAnswerHeight[k]);
    const char* bookName = ISCore_GetBookName();
    const std::string prefix = std::string("Book.") + (bookName ? bookName : "") + ".Activities.CutTheRope.";
    // Should the message come again, the earlier pair of textures is given back before the members
    // are overwritten.
    ReleaseTextures();
    mKnifeTexture = LoadConfiguredTexture(prefix + "RibbonTexture");
    mRopeTexture = LoadConfiguredTexture(prefix + "Texture");
    mKnife.setTexture(mKnifeTexture);
    CutTheRope::CutableRope::SetTexture(mRopeTexture);
    return hr;
}

// The knife and the rope class let go of the textures before the manager releases them, so neither
// is left drawing with a released one. Clearing the members at the end makes a second call
// harmless.
void ISCutTheRope::ReleaseTextures()
{
    GLTextureManager* manager = gxGetTextureManager();
    mKnife.setTexture(nullptr);
    if (CutTheRope::CutableRope::mTexture == mRopeTexture)
        CutTheRope::CutableRope::SetTexture(nullptr);
    if (manager && mKnifeTexture)
        manager->ReleaseTexture(mKnifeTexture);
    if (manager && mRopeTexture)
        manager->ReleaseTexture(mRopeTexture);
    mKnifeTexture = mRopeTexture = nullptr;
}

XUIRESULT ISCutTheRope::OnDestroy()
{
    XuiKillTimer(m_hObj, kFrameTimer);
    XuiKillTimer(m_hObj, kInputTimer);
    // The ropes go before the texture they share is released below.
    mRopes.clear();
    // The skin the activity loaded for this popup goes with it. Only the
    // prefix the popup was opened with: asked by bubbling, a popup opened
    // without one would hear its page's and free the page's skin.
    if (!mSkinPrefix.empty())
        XuiFreeVisuals(mSkinPrefix.c_str());
    ReleaseTextures();
    return XUI_S_OK;
}

XUIRESULT ISCutTheRope::OnHittest(XUIMessageHittest*, int32_t& handled)
{
    handled = 1;
    return XUI_S_OK;
}

XUIRESULT ISCutTheRope::OnWantFocus(int32_t* want, int32_t& handled)
{
    if (want)
        *want = 1;
    handled = 1;
    return XUI_S_OK;
}

XUIRESULT ISCutTheRope::OnTimelineEnd(_XUIOBJ*, int32_t&)
{
    // Only noted here: FrameUpdate waits until the ropes rest too, then clears the flag and emits
    // mSigSettled.
    mTimelineEnded = true;
    return XUI_S_OK;
}

XUIRESULT ISCutTheRope::OnNotifyTimelineStateChanged(_XUIOBJ*, ISTimelineStateChanged* changed, int32_t&)
{
    // Before a cut there is no pair of boxes to wait for, so the notification is ignored.
    if (!changed || changed->state != 1 || !mHasCutText || mCutIndex < 0 || mCutIndex >= kAnswers)
        return XUI_S_OK;
    // Both boxes of the slot must have stopped. The first to finish changes nothing while the
    // other still plays; the second one's notification sets the flag.
    if (!ISAnim_IsPlaying(mBoxes[mCutIndex], -1) && !ISAnim_IsPlaying(mBoxes[mCutIndex + kAnswers], -1))
        mBoxesSettled = true;
    return XUI_S_OK;
}

XUIRESULT ISCutTheRope::OnTimer(XUIMessageTimer* timer, int32_t& handled)
{
    handled = 1;
    // Whatever is not the input timer, a missing timer message included, runs the frame step.
    if (timer && timer->nId == kInputTimer)
        InputUpdate();
    else
        FrameUpdate(float(ISCore_GetFrameDeltaTime()));
    return XUI_S_OK;
}

XUIRESULT ISCutTheRope::OnRender(XUIMessageRender* render, int32_t& handled)
{
    handled = 1;
    XuiElement* element = XuiElementFromHandle(m_hObj);
    if (element) {
        element->UpdateXForm(nullptr, 0, nullptr);
        // The ropes are drawn in the popup's own coordinates. They come before the base's drawing
        // and the knife comes after it.
        RHI::SetMatrix(RHI::MM_World, element->m_FullXForm.data());
    }
    for (const auto& rope : mRopes)
        rope->Render();
    XUIMessageRender data;
    XUIMessage message;
    XuiMessageRender(&message, &data, render ? render->hDC : nullptr, 0xFFFFFFFFu, element ? element->m_BlendMode : 0);
    const XUIRESULT hr = XuiInvokeRender(m_hObj->hBase, &message);
    // The base's drawing may leave another world matrix behind, so the popup's is set again for
    // the knife.
    if (element)
        RHI::SetMatrix(RHI::MM_World, element->m_FullXForm.data());
    mKnife.render();
    return hr;
}

void ISCutTheRope::PlaceText(int k, const XUIVector& answerPos)
{
    const XUIVector text = {answerPos.x + mTextOffset[k].x, answerPos.y + mTextOffset[k].y,
                            answerPos.z + mTextOffset[k].z};
    SetPosition(mTexts[k], text);
}

void ISCutTheRope::PlaceUnderTail(int k)
{
    // Before the first question there are no ropes, and the tags stay where they are.
    if (k >= int(mRopes.size()))
        return;
    const CutTheRope::CutableRope::Vec3 tail = mRopes[size_t(k)]->TailPos();
    // The tag is centred on the tail and starts a third of its height above it: a tail at (200,
    // 100) and a tag of 90 by 60 give (155, 80).
    const XUIVector answer = {tail.x - mAnswerWidth[k] / 2.0f, tail.y - mAnswerHeight[k] / 3.0f, tail.z};
    SetPosition(mAnswers[k], answer);
    PlaceText(k, answer);
}

void ISCutTheRope::ShowAnswers(std::vector<const char*>& answers)
{
    if (answers.size() < size_t(kAnswers)) {
        TRACE_ALWAYS("ISCutTheRope: %zu answers for %d ropes; the question is not shown", answers.size(),
                     int(kAnswers));
        return;
    }
    mPhysicsRunning = true;
    // Each entry swaps with itself or an earlier one: with three answers, i = 1 picks from 0 and
    // 1, and i = 2 from 0 to 2. The caller's vector is reordered by this.
    for (size_t i = 1; i < answers.size(); ++i)
        std::swap(answers[i], answers[size_t(rand()) % (i + 1)]);
    mRopes.clear();
    Xui::XuiElementPlayTimelineB(XuiGetOuter(m_hObj), "TransTo", "EndTransTo", 0, 1);
    for (int k = 0; k < kAnswers; ++k) {
        const char* text = answers[size_t(k)] ? answers[size_t(k)] : "";
        XUIMessageSourceText source = {text};
        if (mAnswers[k])
            XuiSendMessageData(XuiGetOuter(mAnswers[k]), XM_SET_SOURCE_DATA_TEXT, &source, sizeof(source));
        // A text that is not a word container keeps this zero offset and sits exactly at its tag's
        // position.
        mTextOffset[k] = {0.0f, 0.0f, 0.0f};
        if (mTexts[k]) {
            int32_t show = 1;
            XuiSendMessageData(mTexts[k], XM_SET_SHOW_STATE, &show, sizeof(show));
        }
        if (ISWordContainer* container = ISCastTo<ISWordContainer>(mTexts[k])) {
            container->SetText(text, "Cart_");
            const tMath::tVector<float, 4> bounds = container->GetBounds();
            // Centres the text in the tag, then lifts it by 5: a tag of 120 by 60 with a text of
            // 80 by 30 gives (20, 10).
            mTextOffset[k] = {(mAnswerWidth[k] - (bounds.z - bounds.x)) / 2.0f,
                              (mAnswerHeight[k] - (bounds.w - bounds.y)) / 2.0f - 5.0f, 0.0f};
        }
        // A remainder of 0 to 20 puts the head at -40 to -20. It is drawn anew for each rope, so
        // the tags can hang at different heights.
        const float headY = float(tMath::iRandom() % 21 - 40);
        auto rope = std::make_shared<CutTheRope::CutableRope>();
        rope->init(CutTheRope::CutableRope::Vec3(mAnswerHome[k].x + mAnswerWidth[k] / 2.0f, headY, mAnswerHome[k].z),
                   kRope.particles, kRope.length, kRope.mass);
        if (CutTheRope::CutableRope::Particle* tail = rope->particle(rope->count() - 1))
            tail->mass += kRope.tailExtraMass;
        // The rope has to be in the list first, as PlaceUnderTail looks it up by its slot.
        mRopes.push_back(rope);
        PlaceUnderTail(k);
        const XUIVector unit = {1.0f, 1.0f, 0.0f};
        // Undoes the scale that FrameUpdate copied from the box after the last question's cut.
        SetScale(mAnswers[k], unit);
        SetScale(mTexts[k], unit);
        if (mAnswers[k])
            XuiControlPlayVisualRange(mAnswers[k], "Normal", "Normal", "EndNormal");
    }
    for (_XUIOBJ* box : mBoxes)
        if (box)
            XuiControlPlayVisualRange(box, "Normal", "Normal", "EndNormal");
    // With these reset, InputUpdate accepts a cut again and FrameUpdate goes back to hanging the
    // tags under their tails.
    mHasCutText = false;
    mCutText.clear();
    mCutIndex = kNoCut;
}

void ISCutTheRope::EnableCut()
{
    mCutDisabled = false;
    XuiSetTimer(m_hObj, kInputTimer, ISCore_GetFrameDeltaTime());
}

void ISCutTheRope::DisableCut()
{
    // Without the input timer the knife no longer follows the pointer either, though FrameUpdate
    // still updates it.
    mCutDisabled = true;
    XuiKillTimer(m_hObj, kInputTimer);
}

void ISCutTheRope::Close()
{
    DisableCut();
    XuiMessageBox_Close(XuiGetOuter(m_hObj));
}

void ISCutTheRope::ShowGood()
{
    // Nothing was cut: nothing to show, and nothing to wait for.
    if (mCutIndex < 0 || mCutIndex >= kAnswers) {
        mBoxesSettled = true;
        return;
    }
    const int n = mCutIndex + 1;
    const std::string from = Named("Good", n), to = Named("EndGood", n);
    int32_t start = 0, end = 0;
    // Both frames are needed, since the end frame also sets how long the rope fades.
    const bool found = XUI_SUCCEEDED(XuiElementFindNamedFrame(XuiGetOuter(m_hObj), from.c_str(), &start)) &&
                       XUI_SUCCEEDED(XuiElementFindNamedFrame(XuiGetOuter(m_hObj), to.c_str(), &end));
    if (found)
        XuiElementPlayTimeline(XuiGetOuter(m_hObj), start, start, end, 0, 1);
    else
        TRACE_ALWAYS("ISCutTheRope: no \"%s\" .. \"%s\" frames", from.c_str(), to.c_str());
    Play(Xui::XuiFindChild(XuiGetOuter(m_hObj), "win", nullptr), "Press");
    // The rope left in the cut slot fades for as long as the timeline runs: frames 30 to 120 give
    // 90 / 60 = 1.5 seconds. Without the frames the time is 0.
    if (size_t(mCutIndex) < mRopes.size())
        mRopes[size_t(mCutIndex)]->FadeOut(found ? float(end - start) / kFramesPerSecond : 0.0f);
}

void ISCutTheRope::ShowGood2()
{
    // Nothing was cut: nothing to show, and nothing to wait for.
    if (mCutIndex < 0 || mCutIndex >= kAnswers) {
        mBoxesSettled = true;
        return;
    }
    const int n = mCutIndex + 1;
    _XUIOBJ* outer = XuiGetOuter(m_hObj);
    const std::pair<const char*, std::string> modulators[2] = {{"AnswerUp", Named("answer", n)},
                                                               {"TextUp", Named("textanswer", n)}};
    for (const auto& modulator : modulators) {
        _XUIOBJ* control = Xui::XuiFindChild(outer, modulator.first, nullptr);
        ISAnimationModulator* driver = ISCastTo<ISAnimationModulator>(control);
        if (!driver) {
            TRACE_ALWAYS("ISCutTheRope: no \"%s\" modulator", modulator.first);
            continue;
        }
        // The target is set before the animation starts: for slot 1 the modulators drive "answer2"
        // and "textanswer2". If one modulator is missing, the other still plays.
        driver->SetTargetPath(modulator.second.c_str(), 1);
        XuiControlPlayVisualRange(control, "Up", "Up", "EndUp");
    }
    // A box without the animation never reports its end: it counts as
    // settled, or the activity would wait for it for ever.
    if (!Play(mBoxes[mCutIndex], "BoxGood"))
        mBoxesSettled = true;
}

void ISCutTheRope::ShowBad()
{
    // Nothing was cut: nothing to show, and nothing to wait for.
    if (mCutIndex < 0 || mCutIndex >= kAnswers) {
        mBoxesSettled = true;
        return;
    }
    // Both are started before either result is tested, so a box that cannot play does not hold
    // back its partner. If at least one runs, OnNotifyTimelineStateChanged reports the end.
    const bool first = Play(mBoxes[mCutIndex], "Raise");
    const bool second = Play(mBoxes[mCutIndex + kAnswers], "Raise");
    if (!first && !second)
        mBoxesSettled = true;
}

void ISCutTheRope::InputUpdate()
{
    TouchScreen& touch = InputManager::instance().getTouchScreen();
    int32_t x = 0, y = 0;
    touch.getPointerPosition(x, y);
    if (touch.isPointerHit())
        mKnife.Dragto(tMath::tVector<float, 2>(float(x), float(y)));
    if (touch.isDragging()) {
        tMath::tVector<float, 2> p{float(x), float(y)};
        // The ropes live in the popup's coordinates, so the pointer is brought there before it is
        // tested against them.
        XuiTransformMousePosition_ISSceneWithCamera(p, m_hObj);
        // Has to be read before the Dragto below adds the present point: the cut is tested along
        // the stretch from the previous point to this one.
        const LightKnife::node* last = mKnife.newest();
        if (!mCutDisabled && last && !mHasCutText) {
            const CutTheRope::CutableRope::Vec3 c(p.x, p.y, 0.0f);
            const CutTheRope::CutableRope::Vec3 b(last->position.x, last->position.y, 0.0f);
            // Only the hanging ropes can be cut, not a piece appended behind them. The bound is
            // taken before the loop, which itself appends.
            const size_t ropes = mRopes.size() < size_t(kAnswers) ? mRopes.size() : size_t(kAnswers);
            // One cut per swipe step: the answer reported is the one cut.
            for (size_t k = 0; k < ropes && !mHasCutText; ++k) {
                const CutTheRope::CutableRope::Vec3 cut = mRopes[k]->CheckCut(c, b);
                // CheckCut answers an all-zero vector when the stretch does not cross the rope.
                if (cut.x == 0.0f && cut.y == 0.0f && cut.z == 0.0f)
                    continue;
                auto piece = std::make_shared<CutTheRope::CutableRope>();
                // Nothing is recorded until the rope has really been split, so a refused cut
                // leaves the question open.
                if (!mRopes[k]->CutAt(cut, c - b, piece))
                    continue;
                mCutIndex = int(k);
                // The starting point for FrameUpdate, so that only box movement after the cut
                // carries the tag along.
                mLastBoxPos = PositionOf(mBoxes[k]);
                XUIMessageSourceText source = {nullptr};
                if (mAnswers[k])
                    XuiSendMessageData(XuiGetOuter(mAnswers[k]), XM_GET_SOURCE_DATA_TEXT, &source, sizeof(source));
                mCutText = source.szText ? source.szText : "";
                mHasCutText = true;
                // The fourth entry is what tells FrameUpdate that a tag is falling.
                mRopes.push_back(piece);
                mPhysicsRunning = true;
            }
        }
        mKnife.Dragto(p);
    }
    if (touch.isPointerReleased())
        mKnife.vanish();
}

void ISCutTheRope::FrameUpdate(float frameMs)
{
    // The knife and ropes advance first, so the tags below are placed by this frame's tails and
    // not the last one's.
    mKnife.update(frameMs);
    if (mPhysicsRunning)
        for (const auto& rope : mRopes)
            rope->Update(frameMs);
    const bool cut = mHasCutText && mCutIndex >= 0 && mCutIndex < kAnswers;
    if (cut) {
        const int k = mCutIndex;
        const XUIVector box = PositionOf(mBoxes[k]);
        // The tag and its text ride along with the box: a box going from y 400 to 380 shifts them
        // by -20 as well, and they take over its scale.
        if (box.x != mLastBoxPos.x || box.y != mLastBoxPos.y || box.z != mLastBoxPos.z) {
            XUIVector answer = PositionOf(mAnswers[k]);
            answer.x += box.x - mLastBoxPos.x;
            answer.y += box.y - mLastBoxPos.y;
            answer.z += box.z - mLastBoxPos.z;
            SetPosition(mAnswers[k], answer);
            PlaceText(k, answer);
            mLastBoxPos = box;
            XUIVector scale = {1.0f, 1.0f, 1.0f};
            if (mBoxes[k])
                XuiElementGetScale(mBoxes[k], &scale);
            SetScale(mAnswers[k], scale);
            SetScale(mTexts[k], scale);
        }
    } else {
        for (int k = 0; k < kAnswers; ++k)
            PlaceUnderTail(k);
    }
    bool resting = true;
    for (const auto& rope : mRopes)
        resting = resting && rope->IsStatic();
    // Resting ropes are not enough: a timeline or the boxes must have finished too, or the signal
    // would go out while the tags merely hang still before a cut.
    if (resting && (mTimelineEnded || mBoxesSettled)) {
        // Cleared before the signal, so that a handler which calls ShowAnswers does not have its
        // mPhysicsRunning switched off again.
        mPhysicsRunning = mBoxesSettled = mTimelineEnded = false;
        mSigSettled.emit();
    }
    // Holds only while the cut piece is still in the list. The conditions are read afresh because
    // a handler of the signal above may have started a new question.
    if (mRopes.size() > size_t(kAnswers) && mCutIndex >= 0 && mCutIndex < kAnswers) {
        const int k = mCutIndex;
        const float tailY = mRopes.back()->TailPos().y;
        XUIVector answer = PositionOf(mAnswers[k]);
        // Only the height follows the falling tail; sideways the tag keeps its place, even if the
        // piece swings.
        answer.y = tailY;
        SetPosition(mAnswers[k], answer);
        PlaceText(k, answer);
        if (mHasCutText) {
            float boxWidth = 0.0f, boxHeight = 0.0f;
            // A box that does not tell its size is taken as tall as the tag.
            if (!BoundsOf(mBoxes[k], boxWidth, boxHeight))
                boxHeight = mAnswerHeight[k];
            // The tag has landed once its middle passes the box's home height, y growing
            // downwards: with a tag 60 tall and a box at 400, when tailY exceeds 370.
            if (tailY + mAnswerHeight[k] / 2.0f > mBoxHome[k].y) {
                // Dropping the piece ends the fall, so mSigDropped goes out once per cut.
                mRopes.resize(size_t(kAnswers));
                // Sets the tag's lower edge on the box's: a box at 400 that is 100 tall and a tag
                // of 60 give 440. The x returns to the tag's home, wherever the rope had swung.
                const XUIVector landed = {mAnswerHome[k].x, mBoxHome[k].y + boxHeight - mAnswerHeight[k], 0.0f};
                SetPosition(mAnswers[k], landed);
                PlaceText(k, landed);
                // The slot may show the next question's tags: it gets a copy.
                const std::string dropped = mCutText;
                mSigDropped.emit(dropped.c_str());
            }
        }
    }
}

}  // namespace IStage
