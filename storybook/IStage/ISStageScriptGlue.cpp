/*
 * Binds the stage's native functions and objects to Lua as global functions, classes and
 * constants. Small adapters turn element pointers, out parameters and result codes into values a
 * script can hold, and the registration functions publish them, or the native functions
 * themselves, in one pass run by ISStageScriptGlue_Init. Work that takes time, such as an
 * animation, a sound or a move, is handed to the script as an ISEvent made of a type, an instance
 * number and a sender; the stop and query adapters test the type before they use the number.
 * Draggable controls are looked up by name on the current book page, and physics objects through
 * references that find their target again, on each call.
 */
#include "IStage/ISStageScriptGlue.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "GEBase/Math/tVector.h"
#include "GEBase/sys.h"
#include "GESound/GESoundAPI.h"
#include "GeneralLibrary/InputSystem/InputManager.h"
#include "IStage/ISAchievement.h"
#include "IStage/ISAnim.h"
#include "IStage/ISCastTo.h"
#include "IStage/ISCore.h"
#include "IStage/ISDialog.h"
#include "IStage/ISMessageBox.h"
#include "IStage/ISDragable.h"
#include "IStage/ISDragableControl.h"
#include "IStage/ISEvent.h"
#include "IStage/ISMediaText.h"
#include "IStage/ISMiniGame.h"
#include "IStage/ISPhysicsControl.h"
#include "IStage/ISPhysicsScene.h"
#include "IStage/ISPhysicsScript.h"
#include "IStage/ISScriptBinding.h"
#include "IStage/ISSndSequencer.h"
#include "IStage/ISSound.h"
#include "IStage/ISStageContext.h"
#include "IStage/ISText.h"
#include "IStage/ISTouchAnimation.h"
#include "IStage/ISWordBuildItemOri.h"
#include "IStage/PhysicsPendulum.h"
#include "ScriptManager/ScriptApi.h"
#include "Sequence/SeqScriptApi.h"
#include "Tomora/QzEngine.h"
#include "Tomora/QzEngineAPI.h"
#include "xui/Class/XuiCheckboxClass.h"
#include "xui/Class/XuiControlClass.h"
#include "xui/Class/XuiElementClass.h"
#include "xui/Class/XuiMessageBoxClass.h"
#include "xui/Class/XuiSliderClass.h"
#include "xui/Core/XuiMessage.h"
#include "xui/Core/XuiTimeline.h"

using isscript::Def;
using isscript::NonZero;
using isscript::Success;
using isscript::Zero;

namespace {

// The vector type that scripts see. Positions come from the stage as XUIVector and pass through
// ToScript on their way out.
typedef tMath::tVector<float, 3> XuiVector;

// The item of an interaction achievement: "object:interaction" cut to fit the
// 32 bytes the achievement check has always been given.
const size_t kInteractableRoom = 32;
// Pixels per second of "Lua_MoveTo_".
const float kDefaultMoveSpeed = 40.0f;

// One Lua global to be set: its name and its integer value. The tables of these are local arrays,
// which is enough because SetConstants copies the values into Lua before it returns.
struct Constant {
    const char* name;
    int value;
};

// Stores each value as an ordinary Lua global, so it replaces a global of the same name and a
// script can still assign over it.
void SetConstants(lua_State* L, const Constant* constants, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        // lua_setglobal pops the number pushed here, so the stack has the same height after each
        // round and a table of any length needs just one free slot.
        lua_pushnumber(L, constants[i].value);
        lua_setglobal(L, constants[i].name);
    }
}

// Takes the length from the array's type, so that entries can be added to a table without a count
// to keep in step.
template <size_t N>
void SetConstants(lua_State* L, const Constant (&constants)[N])
{
    // With three arguments this picks the overload above; it is not a recursion.
    SetConstants(L, constants, N);
}

// Fills in three fields of a default event; whatever else an ISEvent holds keeps its default. It
// doesn't look at the number, so callers for whom some number means "no instance" test for that
// first, as Started does for -1.
ISEvent MakeEvent(int type, int number, _XUIOBJ* sender)
{
    ISEvent event;
    event.mType = type;
    event.mNumber = number;
    event.mSender = sender;
    return event;
}

// A starter's event, empty when the native call gave no instance.
ISEvent Started(int type, int id, _XUIOBJ* sender) { return id == -1 ? ISEvent() : MakeEvent(type, id, sender); }

XuiVector ToScript(const XUIVector& v) { return XuiVector(v.x, v.y, v.z); }

// ---- Touch screen

bool imIsJustTouched() { return InputManager::instance().getTouchScreen().isPointerHit(); }
bool imIsTouched() { return InputManager::instance().getTouchScreen().isPointerPressed(); }

// ---- UI elements

const char* _XuiElementGetId(HXUIOBJ obj)
{
    const char* id = nullptr;
    // A failed call and a missing id both give this fixed text instead of nil, so a script can
    // join or print the result without a test. It can't tell the two cases apart.
    if (XUI_FAILED(XuiElementGetId(obj.get(), &id)) || !id)
        return "<invalid string>";
    return id;
}

// The setters in this group do nothing for an object without an element, so a script may pass on
// the result of a search that found nothing.
void _XuiElementSetShow(HXUIOBJ obj, bool show)
{
    if (obj.get())
        XuiElementSetShow(obj.get(), show ? 1 : 0);
}

void _XuiElementSetOpacity(HXUIOBJ obj, float opacity)
{
    if (obj.get())
        XuiElementSetOpacity(obj.get(), opacity);
}

void _XuiControlSetEnable(HXUIOBJ obj, bool enable)
{
    if (obj.get())
        XuiControlSetEnable(obj.get(), enable ? 1 : 0);
}

// A relative of the element through an out parameter; nil when the call fails.
template <XUIRESULT (*F)(_XUIOBJ*, _XUIOBJ**)>
HXUIOBJ Related(HXUIOBJ obj)
{
    _XUIOBJ* other = nullptr;
    // Whatever a failed call may have written is dropped, so the returned object then holds no
    // element. The five registered relatives (parent, next, previous, first and last child) share
    // this rule because they differ only in F.
    if (XUI_FAILED(F(obj.get(), &other)))
        other = nullptr;
    return HXUIOBJ(other);
}

HXUIOBJ _XuiFindChild(HXUIOBJ obj, const char* name)
{
    // The third argument is a class, as PageChild below shows; null here means that the search
    // goes by name alone.
    return HXUIOBJ(obj.get() ? Xui::XuiFindChild(obj.get(), name, nullptr) : nullptr);
}

// Gives null when the call fails. _XuiControlGetVisualTimeline also uses it, passing a control's
// visual as the element.
XUITimeline* _XuiElementGetTimeline(HXUIOBJ obj)
{
    XUITimeline* timeline = nullptr;
    if (XUI_FAILED(XuiElementGetTimeline(obj.get(), &timeline)))
        return nullptr;
    return timeline;
}

const char* _XuiElementGetBasePath(HXUIOBJ obj)
{
    // The path is asked of the outer object, not of the handle the script passed. Without an
    // element the answer is null, and XuiGetOuter isn't called.
    return obj.get() ? Xui::XuiBubbleBasePath(XuiGetOuter(obj.get())) : nullptr;
}

int _XuiElementFindNamedFrame(HXUIOBJ obj, const char* name)
{
    // The start value is also the answer on failure, so a script has one number to test: -1 for no
    // such frame, the frame's number otherwise.
    int32_t frame = -1;
    if (XUI_FAILED(XuiElementFindNamedFrame(obj.get(), name, &frame)))
        return -1;
    return frame;
}

// The stage's own boxes on the popup page, for the page graphs: a box of a
// visual, and the yes/no question with its two values.
bool _ISShowMessageBoxGP(const char* visual)
{
    // The box is put on the popup page as it is at the moment of the call. A result of 0 or more
    // counts as shown, so 0 gives true and a negative error code gives false.
    return IStage::ISShowMessageBoxGP(visual, ISCore_GetPopupPage(), 0) >= 0;
}

bool _ISUI_MessageBox_YesNo(int a, int b) { return ISUI_MessageBox_YesNo(a, b, nullptr) >= 0; }

bool _XuiShowMessageBox(HXUIOBJ owner, const char* title, const char* text)
{
    // One caption for the count of 1 in the call below; the two have to change together.
    const char* captions[] = {"OK"};
    return XuiShowMessageBox(owner.get(), title, text, 1, captions) >= 0;
}

// The null test keeps an empty handle from reaching the lookup. The callers test the result in
// turn before they read a member of the control.
Xui::XuiControl* Control(_XUIOBJ* obj) { return obj ? Xui::XuiControlFromHandle(obj) : nullptr; }

const char* _XuiControlGetVisualName(HXUIOBJ obj)
{
    Xui::XuiControl* control = Control(obj.get());
    // The pointer leads into the control's own string and isn't a copy, so it holds only until
    // m_Visual changes or the control goes.
    return control ? control->m_Visual.c_str() : nullptr;
}

XUITimeline* _XuiControlGetVisualTimeline(HXUIOBJ obj)
{
    Xui::XuiControl* control = Control(obj.get());
    // A control may have no visual at the moment, so m_hVisual is tested before its timeline is
    // asked for; the answer is then null, as it is without a control.
    return control && control->m_hVisual ? _XuiElementGetTimeline(HXUIOBJ(control->m_hVisual)) : nullptr;
}

void _XuiVisualGotoTimeline(HXUIOBJ obj, int frame, bool recursive)
{
    Xui::XuiControl* control = Control(obj.get());
    if (control && control->m_hVisual)
        XuiElementGotoTimeline(control->m_hVisual, frame, recursive ? 1 : 0);
}

bool _XuiCheckboxSetCheck(HXUIOBJ obj, bool check)
{
    if (!obj.get())
        return false;
    // The message carries the address of this local and its size. Both the value and the message
    // have to live until the send has returned, since bHandled is read from the message
    // afterwards.
    int32_t data = check ? 1 : 0;
    XUIMessage message;
    XuiMessage(&message, XM_SET_CHECK_STATE);
    message.cbData = sizeof(data);
    message.pvData = &data;
    // Both conditions are needed: the send can return 0 although no receiver took the message, and
    // only bHandled shows that one did. A message left unhandled gives false.
    return XuiSendMessage(XuiGetOuter(obj.get()), &message) == 0 && message.bHandled;
}

// True when the control took the text.
bool _XuiControlSetText(HXUIOBJ obj, const char* text)
{
    if (!obj.get())
        return false;
    XUIMessageSourceText data = {text};
    // Here the send's result alone decides; unlike the checkbox call above, no handled flag is
    // read back.
    return XuiSendMessageData(XuiGetOuter(obj.get()), XM_SET_SOURCE_DATA_TEXT, &data, sizeof(data)) == 0;
}

bool XUITimeline_PlayNamedFrame(XUITimeline* timeline, const char* name)
{
    // The name is looked up first, so an unknown one leaves the timeline as it was and gives
    // false.
    const XUINamedFrame* frame = XUITimeline_FindNamedFrame(timeline, name);
    if (!frame)
        return false;
    // The frame's number is passed twice, with -1 after it: for a named frame at 12 the call is
    // XUITimeline_Play(timeline, 12, 12, -1, 0, 0).
    XUITimeline_Play(timeline, frame->nFrame, frame->nFrame, -1, 0, 0);
    return true;
}

// ---- Animations and the spread timeline

ISEvent _ISAnim_Play(HXUIOBJ obj, const char* name)
{
    // Started reads -1 as "no instance". Starting from it means that a play which fails without
    // writing id still gives an empty event; the native result isn't looked at. If the call writes
    // 7, the script gets Event_AnimEnd with number 7 and the object as sender.
    int id = -1;
    // The same call as in _ISAnim_PlayEx with the extra arguments fixed: no end name, notifyEnd 1
    // and backToNormal 0.
    ISAnim_Play(obj.get(), name, nullptr, 1, 0, &id);
    return Started(Event_AnimEnd, id, obj.get());
}

ISEvent _ISAnim_PlayEx(HXUIOBJ obj, const char* name, const char* endName, int notifyEnd, int backToNormal)
{
    int id = -1;
    ISAnim_Play(obj.get(), name, endName, notifyEnd, backToNormal, &id);
    return Started(Event_AnimEnd, id, obj.get());
}

// Goes through MakeEvent, not Started, so the event is of type Event_AnimEnd whatever number the
// native call gives, even -1. The type alone therefore doesn't tell a script that an animation is
// running.
ISEvent _ISAnim_GetInstId(HXUIOBJ obj) { return MakeEvent(Event_AnimEnd, ISAnim_GetInstId(obj.get()), obj.get()); }

// A native call on the event's instance when the event is of the type the
// starter gives; otherwise the fallback.
template <int Type, int (*F)(_XUIOBJ*, int), bool Otherwise = false>
bool OnInstance(HXUIOBJ obj, ISEvent event)
{
    // Numbers are only meaningful within their own type: a sound event with number 5 must not stop
    // animation 5. An event of another type therefore never reaches F and gets the fallback, which
    // is false unless the registration says otherwise.
    if (event.getType() != Type)
        return Otherwise;
    return F(obj.get(), event.getNumber()) != 0;
}

ISEvent _ISSpread_TimelinePlay(HXUIOBJ scene)
{
    int id = -1;
    ISSpread_TimelinePlay(scene.get(), &id);
    return Started(Event_AnimEnd, id, scene.get());
}

ISEvent _ISSpread_TimelineGoTo(const char* frame, int play, HXUIOBJ scene)
{
    int id = -1;
    ISSpread_TimelineGoTo(frame, play, scene.get(), &id);
    return Started(Event_AnimEnd, id, scene.get());
}

int _ISSpread_TimelineGetPosition(HXUIOBJ scene, ISEvent event)
{
    // An event of another type gives 0, the same value as a timeline at position 0.
    if (event.getType() != Event_AnimEnd)
        return 0;
    return ISSpread_TimelineGetPosition(scene.get(), event.getNumber());
}

// ---- Sounds

template <int (*F)(const char*, ISSndPlayPayload*)>
ISEvent PlaySound(const char* file)
{
    // These natives return the instance number instead of writing it to an out parameter. -1
    // becomes an empty event, and the sender is null because a sound belongs to no element.
    return Started(Event_SndEnd, F(file, nullptr), nullptr);
}

template <int (*F)()>
ISEvent SoundHandle()
{
    // Wraps the number of the current sound as it comes, without the -1 test that PlaySound makes.
    // The event is always of type Event_SndEnd, so a script has to ask ISSnd_IsPlaying to learn
    // whether the sound runs.
    return MakeEvent(Event_SndEnd, F(), nullptr);
}

bool _ISSnd_IsPlaying(ISEvent event) { return event.getType() == Event_SndEnd && ISSnd_IsPlaying(event.getNumber()); }

const char* _ISSnd_GetSourceFileName(ISEvent event)
{
    // An event that is not a sound's gives an empty string instead of nil, so the result can be
    // compared with a file name directly.
    if (event.getType() != Event_SndEnd)
        return "";
    return ISSnd_GetSourceFileName(event.getNumber());
}

// ---- Sound-cue sequences

template <int Type, unsigned long Flags>
ISEvent PlaySequence(const char* name, int package)
{
    // For sequences 0 means "no instance", where the other starters use -1. That is why the result
    // is tested here and not by Started, which would take 0 for a valid number.
    unsigned instance = 0;
    ISSnd_PlaySequence(name, 0, Type, package, Flags, nullptr, 0, nullptr, &instance);
    if (instance == 0)
        return ISEvent();
    // The unsigned number is stored in the event's int; the stop and query functions below cast it
    // back to unsigned before they use it. A new function that takes such an event has to do the
    // same.
    return MakeEvent(Event_SeqEnd, static_cast<int>(instance), nullptr);
}

bool _ISSnd_StopSequenceByInstId(ISEvent event, int notify)
{
    if (event.getType() != Event_SeqEnd)
        return false;
    // The two sequence functions read their native results differently: stopping succeeds with 0
    // or more, while the query below counts anything but 0 as playing.
    return ISSnd_StopSequenceByInstId(static_cast<unsigned>(event.getNumber()), notify) >= 0;
}

bool _ISSnd_IsSequencePlayingByInstId(ISEvent event)
{
    if (event.getType() != Event_SeqEnd)
        return false;
    return ISSnd_IsSequencePlayingByInstId(static_cast<unsigned>(event.getNumber())) != 0;
}

// ---- Stage core

// Page numbers count from 1: a lower one is the script's error, raised where
// it is read, before the engine turns it into a page index.
int PageArgument(lua_State* L, int index)
{
    // Lets 1 and above through and refuses 0 and negative numbers. lua_error raises the value on
    // top of the stack, so it depends on the check having left its message there. It does not
    // return; the return statement only satisfies the compiler.
    if (!lua_tinker::detail::check_int_range(L, index, 1, INT_MAX))
        return lua_error(L);
    return lua_tinker::read<int>(L, index);
}

// Makes a raw Lua function from a native one that takes a page. PageArgument runs first, so F is
// not called for a bad page. F's own result is pushed unchanged, and the 1 tells Lua that there is
// one result.
template <int (*F)(int)>
int OnPage(lua_State* L)
{
    const int page = PageArgument(L, 1);
    lua_tinker::push(L, F(page));
    return 1;
}

int _ISCore_OpenSpread(lua_State* L)
{
    // The arguments are checked in the script's order (spread, page, read mode), and all of them
    // before the engine is called, so a wrong third argument raises an error without opening
    // anything.
    if (!lua_tinker::check<int>(L, 1))
        return lua_error(L);
    const int page = PageArgument(L, 2);
    if (!lua_tinker::check<int>(L, 3))
        return lua_error(L);
    const int spread = lua_tinker::read<int>(L, 1);
    const int readMode = lua_tinker::read<int>(L, 3);
    // The last argument isn't offered to scripts and stays 0. They get a boolean: a native result
    // of 0 or more is true, a negative one false.
    lua_tinker::push(L, ISCore_OpenSpread(spread, page, readMode, 0) >= 0);
    return 1;
}

void _ISCore_ExitMiniGame() { Tomora::QzEngine::instance().exitMiniGame(true); }

// Scripts get whole milliseconds; the cast drops any fraction.
int _ISCore_GetDeltaTime() { return static_cast<int>(sys::getElapsedTimeMS()); }

// The title's frames so far: they go on while a game or a loading page
// holds the book's scripts, whose own waits count only the frames they run.
int _ISCore_GetFrameCount() { return static_cast<int>(sys::getFrameCount() & 0x7FFFFFFFu); }

XuiVector _ISElement_GetPosition(HXUIOBJ obj) { return ToScript(ISElement_GetPosition(obj.get())); }

// The angle is in radians. The axis is used as given and isn't normalised here, so a script has to
// pass one of length 1 to get a pure rotation.
XUIRESULT _ISElement_SetRotation(HXUIOBJ obj, XuiVector axis, float angle)
{
    // Turns axis and angle into a quaternion by the half-angle rule. For half a turn about z, with
    // axis (0, 0, 1) and angle 3.14159, s is 1 and the cosine about 0, so the rotation is about
    // {0, 0, 1, 0}.
    const float s = std::sin(angle * 0.5f);
    const XUIQuaternion rotation = {axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f)};
    return XuiElementSetRotation(obj.get(), &rotation);
}

void _ISElement_SetShow(HXUIOBJ obj, bool show) { XuiElementSetShow(obj.get(), show ? 1 : 0); }

// ---- Story texts

IStage::ISMediaText* _ISText_GetCurrentStory(HXUIOBJ obj) { return ISText_GetCurrentStory(-1, obj.get()); }

// Fixes the first argument at -1, as _ISText_GetCurrentStory does; a script chooses only the
// object. Any result but 0 is true.
template <int (*F)(int, _XUIOBJ*)>
bool OnStory(HXUIOBJ obj)
{
    return F(-1, obj.get()) != 0;
}

ISEvent _ISText_PlayHighlight(HXUIOBJ word)
{
    // The native call takes a list of words, while a script highlights one word at a time, so the
    // list is a local array of one and the count is 1.
    _XUIOBJ* words[] = {word.get()};
    int id = -1;
    ISText_PlayHighlight(words, 1, &id);
    return Started(Event_TextAnimEnd, id, word.get());
}

template <int (*F)(_XUIOBJ**, int, int)>
bool OnHighlight(HXUIOBJ word, ISEvent event)
{
    // The event must come from ISText_PlayHighlight. The word has to be given again as well,
    // because the native calls take the word list together with the instance number.
    if (event.getType() != Event_TextAnimEnd)
        return false;
    _XUIOBJ* words[] = {word.get()};
    return F(words, 1, event.getNumber()) != 0;
}

// A raw object parameter: nil, a story text, or a handle object. False with
// the binding's error text on the stack for anything else.
bool ReadRawObject(lua_State* L, int index, _XUIOBJ** out)
{
    *out = nullptr;
    // An argument that is nil and one that was left out both count as null and are accepted, so
    // callers can offer the object as optional.
    if (lua_isnoneornil(L, index))
        return true;
    // A story text is tried before a handle object, because both are userdata and have to be told
    // apart by class.
    if (lua_tinker::check<IStage::ISMediaText*>(L, index)) {
        // A story text destroyed since reads as nil.
        IStage::ISMediaText* text = lua_tinker::detail::get<IStage::ISMediaText*>(L, index);
        *out = text ? text->m_hObj : nullptr;
        return true;
    }
    // The failed check has left its error text on the stack. Without this pop a handle object
    // would be accepted with a stray string still there; when the next check fails too, only that
    // check's own text is left for the caller's lua_error.
    lua_pop(L, 1);
    if (!lua_tinker::check<HXUIOBJ*>(L, index))
        return false;
    *out = lua_tinker::detail::get<HXUIOBJ*>(L, index)->get();
    return true;
}

int _ISText_FindStoryText(lua_State* L)
{
    _XUIOBJ* parent = nullptr;
    // The parent is optional and stands last for the script. With the call ISText_FindStoryText(2,
    // 1) the native function gets 2, 1, -1 and a null parent.
    if (!ReadRawObject(L, 3, &parent))
        return lua_error(L);
    const int page = lua_tinker::read<int>(L, 1);
    const int level = lua_tinker::read<int>(L, 2);
    lua_tinker::push(L, ISText_FindStoryText(page, level, -1, parent));
    return 1;
}

int _ISCore_FindFirstOfObject(lua_State* L)
{
    _XUIOBJ* start = nullptr;
    // The start object may be nil but the class may not: its wrapper is dereferenced below, so the
    // check has to come before that. Whichever check fails first has left the message that
    // lua_error raises.
    if (!ReadRawObject(L, 2, &start) || !lua_tinker::check<HXUICLASS*>(L, 3))
        return lua_error(L);
    const char* id = lua_tinker::read<const char*>(L, 1);
    _XUICLASS* cls = lua_tinker::detail::get<HXUICLASS*>(L, 3)->get();
    lua_tinker::push(L, HXUIOBJ(ISCore_FindFirstOfObject(id, start, cls)));
    return 1;
}

// ---- Draggable controls of the book page, by name

_XUIOBJ* PageChild(const char* name, _XUICLASS* cls)
{
    // Layer 0, which scripts know as NavID_Book. The scene is fetched at each call, so a name is
    // looked for on the page shown now, and one that belonged to the page before is no longer
    // found.
    _XUIOBJ* scene = ISCore_CurrentScene(0);
    // A null class is refused, not passed on, because null would make the search go by name alone,
    // as in _XuiFindChild, and could return an element of another kind.
    if (!scene || !name || !cls)
        return nullptr;
    return Xui::XuiFindChild(scene, name, cls);
}

_XUIOBJ* Dragable(const char* name) { return PageChild(name, IStage::ISDragableControl::s_hClass); }

// A void draggable function by control name: nothing for an unknown name.
template <auto F>
struct ByName;
// Takes the native function's type apart into the control and the remaining arguments, so that
// call has the same parameters with a name in place of the control. SetCollisionRect(_XUIOBJ*,
// float, float, float, float) becomes call(const char*, float, float, float, float). Only
// functions that return void match.
template <class... A, void (*F)(_XUIOBJ*, A...)>
struct ByName<F> {
    static void call(const char* name, A... args)
    {
        if (_XUIOBJ* control = Dragable(name))
            F(control, args...);
    }
};

const char* Lua_GetCollideObject_(const char* name)
{
    _XUIOBJ* control = Dragable(name);
    const char* other = control ? ISDragable_GetCollideObject(control) : nullptr;
    // No control of that name and no collision both end here as an empty string, so a script can
    // compare the result with an object's name without testing for nil.
    return other ? other : "";
}

ISEvent Lua_MoveToWithSpeed_(const char* name, float x, float y, float z, float speed)
{
    _XUIOBJ* control = Dragable(name);
    // A name that isn't found gives the same empty event as a move for which the native call
    // returns -1, so a script handles both in one way.
    if (!control)
        return ISEvent();
    return Started(Event_MoveEnd, ISDragable_MoveTo(control, x, y, z, speed), control);
}

ISEvent Lua_MoveTo_(const char* name, float x, float y, float z)
{
    // Goes through the function above, so an unknown name and a move that doesn't start are
    // treated alike in both forms.
    return Lua_MoveToWithSpeed_(name, x, y, z, kDefaultMoveSpeed);
}

bool Lua_IsDraging(const char* name)
{
    _XUIOBJ* control = Dragable(name);
    return control && ISDragable_IsDraging(control);
}

XuiVector Lua_GetDragSpeed(const char* name)
{
    // The native call fills this in. It stays zero when there is no such control, so a script
    // always gets a vector and can read its fields.
    XuiVector speed(0.0f, 0.0f, 0.0f);
    if (_XUIOBJ* control = Dragable(name))
        ISDragable_DragSpeed(control, speed);
    return speed;
}

// Builds the rectangle from four plain numbers. ByName passes arguments on unchanged, so a native
// function that takes an XUIRect needs this step before it can be bound by name.
void SetCollisionRect(_XUIOBJ* control, float x, float y, float width, float height)
{
    ISDragable_SetCollisionRect(control, XUIRect{x, y, width, height});
}

bool Lua_IsDragableControlTouched(const char* name)
{
    // The touched state is a member of the control's C++ object, so the handle has to be cast
    // first. The result is tested because the name may be unknown.
    IStage::ISDragableControl* control = IStage::ISCastTo<IStage::ISDragableControl>(Dragable(name));
    return control && control->m_nTouchedState > 0;
}

XuiVector Lua_GetPosition(const char* name)
{
    _XUIOBJ* control = Dragable(name);
    // An unknown name gives the zero vector, which looks the same as a control at the origin.
    return control ? ToScript(ISElement_GetPosition(control)) : XuiVector(0.0f, 0.0f, 0.0f);
}

ISEvent Lua_PlayAnim_(const char* name, const char* animation)
{
    // Looks for an ISTouchAnimation, where the other functions by name look for draggable
    // controls. The event comes from _ISAnim_Play, so it can be used with ISAnim_IsPlaying and
    // ISAnim_Stop.
    _XUIOBJ* child = PageChild(name, IStage::ISTouchAnimation::s_hClass);
    return child ? _ISAnim_Play(HXUIOBJ(child), animation) : ISEvent();
}

// ---- Achievements, word tiles and the event queue

void _ISCore_PlayInteractable(const char* object, const char* interaction)
{
    // Longer names are cut: the combined item never exceeds 31 characters.
    char item[kInteractableRoom];
    // "door" and "knock" give "door:knock"; a null name counts as empty text. snprintf always ends
    // the text within the 32 bytes and cuts silently, so two items that agree in their first 31
    // characters are the same to the achievement check.
    snprintf(item, sizeof(item), "%s:%s", object ? object : "", interaction ? interaction : "");
    ISCore_CheckAchievement(EAT_Interactable, item);
}

IStage::ISWordBuildItemOri* ISWordBuildItemFromHandle(HXUIOBJ obj)
{
    return IStage::ISCastTo<IStage::ISWordBuildItemOri>(obj.get());
}

// Scripts get copies of queued records: a record inside the queue goes when
// the queue changes, and a script may keep what it was given.
int _ISEQueue_GetTop(lua_State* L)
{
    const ISEvent* top = ISEQueue_GetTop();
    // An empty queue gives nil, so a script can test the result with a plain "if".
    if (top)
        lua_tinker::push(L, *top);
    else
        lua_pushnil(L);
    return 1;
}

ISEvent _ISEQueue_Push(const ISEvent* event)
{
    const ISEvent* stored = ISEQueue_Push(event);
    // When the queue returns no record the script gets an empty event, not the nil that
    // ISEQueue_GetTop would give.
    return stored ? *stored : ISEvent();
}

// ---- Registration, in the order of the start-up

// ---- Physics
//
// Scripts hold physics controls and pendulums by reference objects that look
// their target up on every use: a control by its element's handle, a
// pendulum by its id. A target gone since (a page left, a world cleared)
// answers like one without a body: nothing happens, getters give 0.

template <class Target, class Self>
class CheckedRef {
public:
    // M is the target's member function, fixed at compile time, so one template serves every
    // method bound through RefMethod. R has to be void or a type that can be made without
    // arguments, because R() is the answer when there is no target.
    template <auto M, class R, class... A>
    R Call(A... args)
    {
        // Self is the class that derives from this one, so the cast reaches its Resolve without a
        // virtual function. The pointer is used for this one call and never stored.
        Target* target = static_cast<Self*>(this)->Resolve();
        if (!target)
            return R();
        return (target->*M)(args...);
    }
};

// M comes in twice: as a template argument it is the function to call, and as the unnamed
// parameter it lets the compiler deduce result and argument types. The pattern matches non-const
// member functions only; a const one needs an overload of its own.
template <class Ref, auto M, class T, class R, class... A>
constexpr auto RefMethodOf(R (T::*)(A...))
{
    return &Ref::template Call<M, R, A...>;
}

// The script method of Ref that calls M on the target.
template <class Ref, auto M>
constexpr auto RefMethod()
{
    return RefMethodOf<Ref, M>(M);
}

// Keeps the handle of the control's outer element. HangPayload is written out by hand because its
// argument is a reference too, so two targets have to be looked up for one call.
class PhysicsControlRef : public CheckedRef<IStage::ISPhysicsControl, PhysicsControlRef> {
public:
    explicit PhysicsControlRef(IStage::ISPhysicsControl* control) : mElement(XuiGetOuter(control->m_hObj)) {}

    IStage::ISPhysicsControl* Resolve() const { return IStage::ISCastTo<IStage::ISPhysicsControl>(mElement.get()); }

    void HangPayload(PhysicsControlRef* payload)
    {
        IStage::ISPhysicsControl* control = Resolve();
        // A script can pass nil, which arrives as a null payload; then, as when the control itself
        // is gone, nothing happens.
        if (control && payload)
            control->HangPayload(payload->Resolve());
    }

private:
    HXUIOBJ mElement;
};

// Keeps the pendulum's id and no pointer, so the reference itself does not keep the pendulum alive
// and can outlast it.
class PhysicsPendulumRef : public CheckedRef<IStage::PhysicsPendulum, PhysicsPendulumRef> {
public:
    explicit PhysicsPendulumRef(IStage::PhysicsPendulum* pendulum) : mId(pendulum->GetId()) {}

    IStage::PhysicsPendulum* Resolve() const
    {
        // Ids are looked up among PhysicsObjects in general, so the cast makes sure of the kind:
        // an object that isn't a pendulum gives null, and a null from the lookup stays null.
        return dynamic_cast<IStage::PhysicsPendulum*>(IStage::PhysicsObject::FromId(mId));
    }

private:
    uint64_t mId;
};

// Pushes a reference to the target, or nil without one.
template <class Ref, class T>
int PushRef(lua_State* L, T* target)
{
    // Both reference classes read from the target in their constructors, so one may only be built
    // for a target that exists. The result 1 counts the pushed value and can be returned to Lua as
    // it is.
    if (target)
        lua_tinker::push(L, Ref(target));
    else
        lua_pushnil(L);
    return 1;
}

int _Phys_DynamicCastPhysics(lua_State* L)
{
    // A value of the wrong type gives nil here and raises no error, unlike in the other raw
    // functions, so a script can try the cast on whatever it holds.
    if (!lua_tinker::check<HXUIOBJ*>(L, 1)) {
        lua_pop(L, 1);  // the check's error text
        // The types are spelled out because the target's type can't be deduced from nullptr.
        return PushRef<PhysicsControlRef, IStage::ISPhysicsControl>(L, nullptr);
    }
    return PushRef<PhysicsControlRef>(L, Phys_DynamicCastPhysics(lua_tinker::detail::get<HXUIOBJ*>(L, 1)->get()));
}

int _Phys_GetPhysicsControl(lua_State* L)
{
    // The type is tested first because lua_tostring also accepts numbers and would change the
    // argument into a string on the stack. Anything but a string is passed on as a null name.
    return PushRef<PhysicsControlRef>(L, Phys_GetPhysicsControl(lua_type(L, 1) == LUA_TSTRING ? lua_tostring(L, 1)
                                                                                              : nullptr));
}

int _Phys_CreatePendulumObject(lua_State* L)
{
    // Reads the name by the same rule: only a real string counts, everything else becomes null.
    return PushRef<PhysicsPendulumRef>(L, Phys_CreatePendulumObject(lua_type(L, 1) == LUA_TSTRING
                                                                        ? lua_tostring(L, 1)
                                                                        : nullptr));
}

void _RegisterXuiEngineAPI(lua_State* L)
{
    using namespace lua_tinker;
    // For each class, class_add has to come first, since the constructor, member and method calls
    // after it add to the table that it creates.
    class_add<HXUIOBJ>(L, "HXUIOBJ");
    class_con<HXUIOBJ>(L, constructor<HXUIOBJ>);
    HXUIOBJ::registerExtra(L);
    class_add<HXUICLASS>(L, "HXUICLASS");
    class_con<HXUICLASS>(L, constructor<HXUICLASS>);
    HXUICLASS::registerExtra(L);

    class_add<XuiVector>(L, "XuiVector");
    class_con<XuiVector>(L, constructor<XuiVector>);
    class_con<XuiVector>(L, constructor<XuiVector, float, float, float>);
    class_mem<XuiVector>(L, "x", &XuiVector::x);
    class_mem<XuiVector>(L, "y", &XuiVector::y);
    class_mem<XuiVector>(L, "z", &XuiVector::z);
    // The script manager's "Vector3" is the same native vector: one class
    // under both names, so that either kind of object reads as the other.
    lua_getglobal(L, "XuiVector");
    lua_setglobal(L, "Vector3");

    const Constant truth[] = {{"XuiTrue", 1}, {"XuiFalse", 0}};
    SetConstants(L, truth);

    isscript::HiddenClass<XUINamedFrame>(L, "XUINamedFrame");
    class_add<XUITimeline>(L, "XUITimeline");
    class_def<XUITimeline>(L, "FindNamedFrame", &XUITimeline::FindNamedFrame);
    class_def<XUITimeline>(L, "IsStopped", &XUITimeline::IsStopped);
    class_def<XUITimeline>(L, "GotoFrame", &XUITimeline::GotoFrame);
    class_def<XUITimeline>(L, "Play", &XUITimeline::Play);
    class_def<XUITimeline>(L, "Stop", &XUITimeline::Stop);
    class_def<XUITimeline>(L, "GetAnimLength", &XUITimeline::GetAnimLength);
    // Def binds a native function directly and can take a rule for its result: NonZero, Zero or
    // Success. def binds the adapters above, which have already brought their results into the
    // form a script gets.
    Def<XUITimeline_IsStopped, NonZero>(L, "XUITimeline_IsStopped");
    def<XUITimeline_PlayNamedFrame>(L, "XUITimeline_PlayNamedFrame");

    class_add<ISEvent>(L, "ISEvent");
    class_con<ISEvent>(L, constructor<ISEvent>);
    ISEvent::registerExtra();

    // The adapters are published without their leading underscore. A script thus uses the native
    // function's name but gets the adapter's treatment of empty handles and failures.
    def<_XuiElementGetId>(L, "XuiElementGetId");
    def<_XuiElementSetShow>(L, "XuiElementSetShow");
    def<_XuiElementSetOpacity>(L, "XuiElementSetOpacity");
    def<_XuiControlSetEnable>(L, "XuiControlSetEnable");
    Def<XuiGetOuter>(L, "XuiGetOuter");
    def<Related<XuiElementGetParent>>(L, "XuiElementGetParent");
    def<Related<XuiElementGetNext>>(L, "XuiElementGetNext");
    def<Related<XuiElementGetPrev>>(L, "XuiElementGetPrev");
    def<Related<XuiElementGetFirstChild>>(L, "XuiElementGetFirstChild");
    def<Related<XuiElementGetLastChild>>(L, "XuiElementGetLastChild");
    def<_XuiFindChild>(L, "XuiFindChild");
    Def<XuiFindClass>(L, "XuiFindClass");
    Def<XuiHandleIsValid, NonZero>(L, "XuiHandleIsValid");
    Def<XuiIsInstanceOf, NonZero>(L, "XuiIsInstanceOf");
    Def<XuiDynamicCast>(L, "XuiDynamicCast");
    def<_XuiElementGetTimeline>(L, "XuiElementGetTimeline");
    def<_XuiElementGetBasePath>(L, "XuiElementGetBasePath");
    Def<XuiElementStopTimeline, Zero>(L, "XuiElementStopTimeline");
    Def<XuiElementPlayTimeline, Zero>(L, "XuiElementPlayTimeline");
    Def<Xui::XuiElementPlayTimelineB, Zero>(L, "XuiElementPlayTimelineB");
    Def<Xui::XuiElementPlayToNamedFrame, Zero>(L, "XuiElementPlayToNamedFrame");
    def<_XuiElementFindNamedFrame>(L, "XuiElementFindNamedFrame");
    Def<XuiControlPlayVisualRange, Zero>(L, "XuiControlPlayVisualRange");
    Def<XuiControlPlayVisualRangeEx, Zero>(L, "XuiControlPlayVisualRangeEx");
    def<_XuiShowMessageBox>(L, "XuiShowMessageBox");
    def<_XuiControlGetVisualName>(L, "XuiControlGetVisualName");
    def<_XuiControlGetVisualTimeline>(L, "XuiControlGetVisualTimeline");
    def<_XuiVisualGotoTimeline>(L, "XuiVisualGotoTimeline");
    def<_XuiCheckboxSetCheck>(L, "XuiCheckboxSetCheck");
    Def<Xui::XuiControlSetVisual>(L, "XuiControlSetVisual");
    Def<XuiSliderSetValue>(L, "XuiSliderSetValue");
    def<_XuiControlSetText>(L, "XuiControlSetText");
    // Its class comes with the other physics classes further on.
    lua_register(L, "Phys_DynamicCastPhysics", _Phys_DynamicCastPhysics);
}

void _RegisterAnimationAPI(lua_State* L)
{
    using lua_tinker::def;
    def<_ISAnim_Play>(L, "ISAnim_Play");
    def<_ISAnim_PlayEx>(L, "ISAnim_PlayEx");
    def<_ISAnim_GetInstId>(L, "ISAnim_GetInstId");
    // These take the object and the event that a starter returned. The type they ask for has to be
    // the one that starter passes to Started, or they would answer with the fallback for every
    // event.
    def<OnInstance<Event_AnimEnd, ISAnim_Stop>>(L, "ISAnim_Stop");
    def<OnInstance<Event_AnimEnd, ISAnim_IsPlaying>>(L, "ISAnim_IsPlaying");
    Def<ISAnim_GetCurrentPlayingAnimationName>(L, "ISAnim_GetCurrentPlayingAnimationName");
    def<_ISSpread_TimelinePlay>(L, "ISSpread_TimelinePlay");
    def<OnInstance<Event_AnimEnd, ISSpread_TimelineStop>>(L, "ISSpread_TimelineStop");
    // The extra true makes an event of another type count as stopped. A script that waits for the
    // timeline to stop then goes on at once and does not wait forever for something that isn't a
    // timeline.
    def<OnInstance<Event_AnimEnd, ISSpread_TimelineIsStopped, true>>(L, "ISSpread_TimelineIsStopped");
    def<OnInstance<Event_AnimEnd, ISSpread_TimelineIsPaused>>(L, "ISSpread_TimelineIsPaused");
    def<OnInstance<Event_AnimEnd, ISSpread_TimelineGotoNextStopNamedFrame>>(
        L, "ISSpread_TimelineGotoNextStopNamedFrame");
    def<_ISSpread_TimelineGetPosition>(L, "ISSpread_TimelineGetPosition");
    def<_ISSpread_TimelineGoTo>(L, "ISSpread_TimelineGoTo");
}

void _RegisterAudioEngineAPI(lua_State* L)
{
    using lua_tinker::def;
    // Scripts reach this function by this spelling only, though the native name is spelled
    // otherwise; changing the string would make their calls fail on a nil value.
    def<PlaySound<ISSnd_PlaySpeech>>(L, "ISSnd_PlaySpeach");
    def<PlaySound<ISSnd_PlayMusic>>(L, "ISSnd_PlayMusic");
    def<PlaySound<ISSnd_PlayAmbient>>(L, "ISSnd_PlayAmbient");
    def<PlaySound<ISSnd_PlaySFX>>(L, "ISSnd_PlaySFX");
    def<_ISSnd_IsPlaying>(L, "ISSnd_IsPlaying");
    def<_ISSnd_GetSourceFileName>(L, "ISSnd_GetSourceFileName");
    def<SoundHandle<ISSnd_GetSpeechHandle>>(L, "ISSnd_GetSpeechHandle");
    def<SoundHandle<ISSnd_GetMusicHandle>>(L, "ISSnd_GetMusicHandle");
    def<SoundHandle<ISSnd_GetAmbientHandle>>(L, "ISSnd_GetAmbientHandle");
    Def<ISSnd_StopSpeech>(L, "ISSnd_StopSpeech");
    Def<ISSnd_StopMusic, NonZero>(L, "ISSnd_StopMusic");
    Def<ISSnd_StopAmbient, NonZero>(L, "ISSnd_StopAmbient");
    Def<ISSnd_FadeOutMusic, NonZero>(L, "ISSnd_FadeOutMusic");
    Def<ISSnd_FadeOutAmbient, NonZero>(L, "ISSnd_FadeOutAmbient");
    Def<ISSnd_StopSFX>(L, "ISSnd_StopSFX");
    Def<ISSnd_Stop, NonZero>(L, "ISSnd_Stop");
    Def<ISSnd_Pause>(L, "ISSnd_Pause");
    Def<ISSnd_Resume>(L, "ISSnd_Resume");
    Def<ISSnd_StopAll>(L, "ISSnd_StopAll");
    Def<ISSnd_ResumeAll>(L, "ISSnd_ResumeAll");
    Def<ISSnd_GetLoopAudioFadeTime>(L, "ISSnd_GetLoopAudioFadeTime");
    Def<ISSnd_SetLoopAudioFadeTime>(L, "ISSnd_SetLoopAudioFadeTime");
}

void RegisterPhysicsClasses(lua_State* L)
{
    using namespace lua_tinker;
    // Within this function the name hides the Control function further up, which turns a handle
    // into a control.
    typedef IStage::ISPhysicsControl Control;
    typedef PhysicsControlRef C;
    // No constructor is registered for the two classes here, so a script can't make a reference
    // itself. It gets one from Phys_DynamicCastPhysics, Phys_GetPhysicsControl or
    // Phys_CreatePendulumObject.
    class_add<C>(L, "PhysicsControl");
    class_def<C>(L, "SetObjectDynamic", RefMethod<C, &Control::SetObjectDynamic>());
    class_def<C>(L, "SetObjectStatic", RefMethod<C, &Control::SetObjectStatic>());
    // The script name need not match the native one: the string is what scripts call, and the
    // template argument decides what runs on the target.
    class_def<C>(L, "SetRestitution", RefMethod<C, &Control::SetBox2dBodyRestitution>());
    class_def<C>(L, "SetFriction", RefMethod<C, &Control::SetBox2dBodyFriction>());
    class_def<C>(L, "SetLineVelocity", RefMethod<C, &Control::SetBox2dBodyLineVelocity>());
    class_def<C>(L, "GetLineVelocity", RefMethod<C, &Control::GetBox2dBodyLineVelocity>());
    class_def<C>(L, "SetPosition", RefMethod<C, &Control::SetBox2dBodyPosition>());
    // Bound directly, without RefMethod, because the method belongs to the reference class itself
    // and takes another reference as its argument.
    class_def<C>(L, "HangPayload", &C::HangPayload);
    class_def<C>(L, "GetAngularVelocity", RefMethod<C, &Control::GetBox2dBodyAngularVelocity>());
    class_def<C>(L, "SetAngularVelocity", RefMethod<C, &Control::SetBox2dBodyAngularVelocity>());
    class_def<C>(L, "SetDensity", RefMethod<C, &Control::SetDensity>());
    class_def<C>(L, "ApplyForce", RefMethod<C, &Control::ApplyForce>());
    class_def<C>(L, "ChangeVisual", RefMethod<C, &Control::ChangeVisual>());
    class_def<C>(L, "SetAngularDumping", RefMethod<C, &Control::SetAngularDumping>());
    class_def<C>(L, "SetLineDumping", RefMethod<C, &Control::SetLineDumping>());
    class_def<C>(L, "SetCategoryBits", RefMethod<C, &Control::SetCategoryBits>());
    class_def<C>(L, "SetMaskBits", RefMethod<C, &Control::SetMaskBits>());
    class_def<C>(L, "EnableMouseInput", RefMethod<C, &Control::EnableMouseInput>());
    class_def<C>(L, "GetBox2dBodyCenter", RefMethod<C, &Control::GetBox2dBodyCenter>());
    class_def<C>(L, "IsDraging", RefMethod<C, &Control::IsDraging>());

    typedef IStage::PhysicsPendulum Pendulum;
    typedef PhysicsPendulumRef P;
    class_add<P>(L, "PhysicsPendulum");
    class_def<P>(L, "EnableAngularLimit", RefMethod<P, &Pendulum::EnableAngularLimit>());
    class_def<P>(L, "SetLimitAngular", RefMethod<P, &Pendulum::SetLimitAngular>());
    class_def<P>(L, "GetAngularVelocity", RefMethod<P, &Pendulum::GetAngularVelocity>());
    class_def<P>(L, "GetLineVelocity", RefMethod<P, &Pendulum::GetLineVelocity>());
}

void _RegisterIStageCoreAPI(lua_State* L)
{
    using lua_tinker::def;
    // These values are written out as numbers, while the drag actions in _RegisterLuaAPI come from
    // their enumerators. The compiler therefore won't notice when a native value changes; the
    // table has to be changed by hand.
    const Constant constants[] = {
        {"NavID_Book", 0}, {"NavID_Menu", 1}, {"NavID_PopUp_Aux", 2}, {"NavID_Menu_Aux", 3},
        {"NavID_PopUp", 4}, {"NavID_BookSFX", 5}, {"NavID_MiniGame", 6}, {"NavID_MiniGame_HUD", 7},
        {"NavID_PopUpEx", 8},
        {"ERM_ReadToMe", 0}, {"ERM_ReadWithMe", 1}, {"ERM_ReadOnMyOwn", 2},
        {"ELI_AllLevel", 0}, {"ELI_Level1", 1}, {"ELI_Level2", 2}, {"ELI_Level3", 3},
        {"EHCMD_PrevPage", 1}, {"EHCMD_NextPage", 2}, {"EHCMD_PlayStory", 3}, {"EHCMD_Activity", 4},
        {"EHCMD_StopActivity", 5}, {"EHCMD_ReplayActivity", 6},
    };
    SetConstants(L, constants);

    Def<ISCore_GetBookName>(L, "ISCore_GetBookName");
    Def<ISCore_GetSpreadIndex>(L, "ISCore_GetSpreadIndex");
    Def<ISCore_IsOnTitlePage, NonZero>(L, "ISCore_IsOnTitlePage");
    // Registered as a raw Lua function so that OnPage can check the range and raise the script
    // error itself before the native function sees the page.
    lua_register(L, "ISCore_SetPageId", OnPage<ISCore_SetPageId>);
    Def<ISCore_GetPageId>(L, "ISCore_GetPageId");
    lua_register(L, "ISCore_GotoPage", OnPage<ISCore_GotoPage>);
    Def<ISCore_GetTotalPageNum>(L, "ISCore_GetTotalPageNum");
    Def<ISCore_IsNextValid, NonZero>(L, "ISCore_IsNextValid");
    Def<ISCore_IsPrevValid, NonZero>(L, "ISCore_IsPrevValid");
    Def<ISCore_IsGlossarySpread, NonZero>(L, "ISCore_IsGlossarySpread");
    Def<ISCore_IsRewardSpread, NonZero>(L, "ISCore_IsRewardSpread");
    Def<ISCore_PauseBook>(L, "ISCore_PauseBook");
    Def<ISCore_ResumeBook>(L, "ISCore_ResumeBook");
    Def<ISCore_GetPlayerOriginalLevel>(L, "ISCore_GetPlayerOriginalLevel");
    Def<ISCore_GetPlayerLevel>(L, "ISCore_GetPlayerLevel");
    Def<ISCore_SetReadLevel>(L, "ISCore_SetReadLevel");
    Def<ISCore_GetReadLevel>(L, "ISCore_GetReadLevel");
    Def<ISCore_SetReadMode>(L, "ISCore_SetReadMode");
    Def<ISCore_GetReadMode>(L, "ISCore_GetReadMode");
    Def<ISCore_IsReadToMeEnable, NonZero>(L, "ISCore_IsReadToMeEnable");
    Def<ISCore_IsReadToMeAllowable, NonZero>(L, "ISCore_IsReadToMeAllowable");
    Def<ISCore_EnableReadToMe>(L, "ISCore_EnableReadToMe");
    Def<ISCore_IsReadToMeInterruptable, NonZero>(L, "ISCore_IsReadToMeInterruptable");
    Def<ISCore_IsInterruptable, NonZero>(L, "ISCore_IsInterruptable");
    Def<ISCore_IsReadingSpread, NonZero>(L, "ISCore_IsReadingSpread");
    Def<ISCore_IsMiniGameRunning, NonZero>(L, "ISCore_IsMiniGameRunning");
    Def<ISCore_GetSpreadIdForMiniGameReturn>(L, "ISCore_GetSpreadIdForMiniGameReturn");
    Def<ISCore_GetSpreadPageIdForMiniGameReturn>(L, "ISCore_GetSpreadPageIdForMiniGameReturn");
    Def<ISCore_IsMiniGameFromHUD, NonZero>(L, "ISCore_IsMiniGameFromHUD");
    Def<ISCore_FindObject>(L, "ISCore_FindObject");
    // Raw because its second argument may be nil, a story text or a handle object, a choice that
    // ReadRawObject makes and a single C++ parameter type doesn't express.
    lua_register(L, "ISCore_FindFirstOfObject", _ISCore_FindFirstOfObject);
    Def<ISCore_CurrentScene>(L, "ISCore_CurrentScene");
    // A layer's way back, as a scene's own back button takes it (the book HUD
    // closing to the compact HUD).
    Def<ISCore_NavigateBack, Success>(L, "ISCore_NavigateBack");
    Def<ISCore_InTransition, NonZero>(L, "ISCore_InTransition");
    lua_register(L, "ISCore_OpenSpread", _ISCore_OpenSpread);
    Def<ISCore_OpenNextSpread>(L, "ISCore_OpenNextSpread");
    Def<ISCore_OpenPrevSpread>(L, "ISCore_OpenPrevSpread");
    Def<ISCore_GetSpread>(L, "ISCore_GetSpread");
    Def<ISCore_CloseSpread>(L, "ISCore_CloseSpread");
    Def<ISCore_IsFileExisted, NonZero>(L, "ISCore_IsFileExisted");
    Def<ISCore_IsUserRecordEnable, NonZero>(L, "ISCore_IsUserRecordEnable");
    Def<ISCore_IsLoading, NonZero>(L, "ISCore_IsLoading");
    Def<ISCore_HUDCommand>(L, "ISCore_HUDCommand");
    Def<ISCore_MiniGamePause>(L, "ISCore_MiniGamePause");
    Def<ISCore_MiniGameReplay>(L, "ISCore_MiniGameReplay");
    def<_ISCore_ExitMiniGame>(L, "ISCore_ExitMiniGame");
    def<_ISElement_GetPosition>(L, "ISElement_GetPosition");
    Def<ISElement_SetPosition>(L, "ISElement_SetPosition");
    Def<ISElement_GetWidth>(L, "ISElement_GetWidth");
    Def<ISElement_GetHeight>(L, "ISElement_GetHeight");
    Def<ISCore_TraceLayout>(L, "ISCore_TraceLayout");
    Def<ISUI_SetCamera, NonZero>(L, "ISUI_SetCamera");
    def<_ISElement_SetRotation>(L, "ISElement_SetRotation");
    def<_ISElement_SetShow>(L, "ISElement_SetShow");
    def<_ISCore_GetDeltaTime>(L, "ISCore_GetDeltaTime");
    def<_ISCore_GetFrameCount>(L, "ISCore_GetFrameCount");
    Def<ISElement_ExecuteCommand>(L, "ISElement_ExecuteCommand");

    // Phys_DynamicCastPhysics is registered earlier but pushes a PhysicsControl only when it is
    // called, so the class may follow here as long as no script calls it before the registration
    // is through.
    RegisterPhysicsClasses(L);
    isscript::HiddenClass<IStage::ISPhysicsScene>(L, "ISPhysicsScene");
    def<Phys_ClearWorld>(L, "Phys_ClearWorld");
    def<Phys_SetGravity>(L, "Phys_SetGravity");
    def<Phys_EnableDebug>(L, "Phys_EnableDebug");
    def<Phys_EnableMouseTouched>(L, "Phys_EnableMouseTouched");
    def<Phys_ClearAllGround>(L, "Phys_ClearAllGround");
    def<Phys_GetPhysicsScene>(L, "Phys_GetPhysicsScene");
    // Raw because the result is either a new reference or nil, depending on whether a target was
    // found.
    lua_register(L, "Phys_GetPhysicsControl", _Phys_GetPhysicsControl);
    def<Phys_SetGravityDirection>(L, "Phys_SetGravityDirection");
    lua_register(L, "Phys_CreatePendulumObject", _Phys_CreatePendulumObject);
    def<Phys_LimitGravityAngular>(L, "Phys_LimitGravityAngular");
    def<Phys_GetAccelData>(L, "Phys_GetAccelData");
    def<Phys_IsMousePressInRect>(L, "Phys_IsMousePressInRect");
    def<Phys_IsMouseReleaseInRect>(L, "Phys_IsMouseReleaseInRect");
    crim::cmRegisterRawFunction("Phys_CreateGroundByPoints", Phys_CreateGroundByPoints);
    Def<Comm_PlayAnimationOnControl>(L, "Comm_PlayAnimationOnControl");
}

// Binds the sound engine's functions as they are. Unlike the ISSnd functions they don't wrap their
// results in an ISEvent, so what a script gets from one set can't be passed to the other.
void _RegisterSoundAPI(lua_State* L)
{
    using lua_tinker::def;
    using namespace GESound;
    def<sndFadeMusicTo>(L, "sndFadeMusicTo");
    def<sndGetMusicVolume>(L, "sndGetMusicVolume");
    def<sndIsPlayingSpeech>(L, "sndIsPlayingSpeech");
    def<sndFadeAmbientTo>(L, "sndFadeAmbientTo");
    def<sndFadeSFXTo>(L, "sndFadeSFXTo");
    def<sndFadeSpeechTo>(L, "sndFadeSpeechTo");
    def<sndGetAmbientVolume>(L, "sndGetAmbientVolume");
    def<sndGetSFXVolume>(L, "sndGetSFXVolume");
    def<sndGetSpeechVolume>(L, "sndGetSpeechVolume");
    def<sndGetCurrentMusicVolume>(L, "sndGetCurrentMusicVolume");
    def<sndGetCurrentAmbientVolume>(L, "sndGetCurrentAmbientVolume");
    def<sndGetCurrentSFXVolume>(L, "sndGetCurrentSFXVolume");
    def<sndGetCurrentSpeechVolume>(L, "sndGetCurrentSpeechVolume");
    def<sndStopMusic>(L, "sndStopMusic");
    def<sndPlayMusic>(L, "sndPlayMusic");
    def<sndPlaySFX>(L, "sndPlaySFX");
    def<sndPlay3DSFX>(L, "sndPlay3DSFX");
    def<sndIsCurrentSpeechFinished>(L, "sndIsCurrentSpeechFinished");
    def<sndIsCurrentMusicFinished>(L, "sndIsCurrentMusicFinished");
    def<sndIsCurrentAmbientFinished>(L, "sndIsCurrentAmbientFinished");
    def<sndIsCurrentSoundFinished>(L, "sndIsCurrentSoundFinished");
    def<sndStopSound>(L, "sndStopSound");
    def<sndStopSpeech>(L, "sndStopSpeech");
    def<sndEnableAutoFade>(L, "sndEnableAutoFade");
    def<sndIsAutoFadeEnable>(L, "sndIsAutoFadeEnable");
    // Takes the value from the native constant, so a script that compares with this global follows
    // any change to it.
    const Constant invalid[] = {{"INVALID_SFXINST_ID", INVALID_SFXINST_ID}};
    SetConstants(L, invalid);
    // Registered twice, as the title always has; the second replaces the first.
    def<sndFadeMusicTo>(L, "sndFadeMusicTo");
    def<sndGetMusicVolume>(L, "sndGetMusicVolume");
}

void _RegisterSequencerAPI(lua_State* L)
{
    using lua_tinker::def;
    // Values for the second argument of the three ISSnd_PlaySequence functions, which hand it on
    // as the package.
    const Constant packages[] = {
        {"ISSND_PACKAGE_TYPE_DEFAULT", 0},
        {"ISSND_PACKAGE_TYPE_UI", 1},
        {"ISSND_PACKAGE_TYPE_MINIGAME", 2},
        {"ISSND_PACKAGE_TYPE_SISIDATA", 3},
    };
    SetConstants(L, packages);
    Def<ISSnd_StopAllSequencer, Success>(L, "ISSnd_StopAllSequencer");
    // The script name decides type and flags: -1 and 4 for the plain form, 1 and 6 for music, 2
    // and 4 for speech. A script supplies only the name and the package.
    def<PlaySequence<-1, 4>>(L, "ISSnd_PlaySequence");
    def<PlaySequence<1, 6>>(L, "ISSnd_PlaySequenceMusic");
    def<PlaySequence<2, 4>>(L, "ISSnd_PlaySequenceSpeech");
    def<_ISSnd_StopSequenceByInstId>(L, "ISSnd_StopSequenceByInstId");
    def<_ISSnd_IsSequencePlayingByInstId>(L, "ISSnd_IsSequencePlayingByInstId");
    Def<ISUI_Close, Success>(L, "ISUI_Close");
    Def<ISUI_ShowMenu, Success>(L, "ISUI_ShowMenu");
    def<_ISShowMessageBoxGP>(L, "ISShowMessageBoxGP");
    def<_ISUI_MessageBox_YesNo>(L, "ISUI_MessageBox_YesNo");
}

void _RegisterTextAPI(lua_State* L)
{
    using lua_tinker::def;
    isscript::HiddenClass<IStage::ISMediaText>(L, "ISMediaText");
    def<_ISText_GetCurrentStory>(L, "ISText_GetCurrentStory");
    Def<ISText_IsCurrentStoryValid, NonZero>(L, "ISText_IsCurrentStoryValid");
    def<OnStory<ISText_PlayStory>>(L, "ISText_PlayStory");
    def<OnStory<ISText_StopStory>>(L, "ISText_StopStory");
    // Raw because its last argument is optional and may be a story text or a handle object;
    // ReadRawObject sorts that out.
    lua_register(L, "ISText_FindStoryText", _ISText_FindStoryText);
    Def<ISText_IsPlaying, NonZero>(L, "ISText_IsPlaying");
    Def<ISText_PlayStoryHighlight, NonZero>(L, "ISText_PlayStoryHighlight");
    Def<ISText_StopStoryHighlight, NonZero>(L, "ISText_StopStoryHighlight");
    def<_ISText_PlayHighlight>(L, "ISText_PlayHighlight");
    def<OnHighlight<ISText_StopHighlight>>(L, "ISText_StopHighlight");
    def<OnHighlight<ISText_IsHighlighting>>(L, "ISText_IsHighlighting");
}

void _RegisterLuaAPI(lua_State* L)
{
    using lua_tinker::def;
    // The values come from the enumerators, so scripts stay in step with the native side. They are
    // meant for Lua_SetReleaseDragAction below.
    const Constant actions[] = {
        {"DragRelease_Stay", IStage::DragRelease_Stay},
        {"DragRelease_MoveBack", IStage::DragRelease_MoveBack},
        {"DragRelease_ResetPos", IStage::DragRelease_ResetPos},
    };
    SetConstants(L, actions);
    def<ByName<ISDragable_EnableDragable>::call>(L, "Lua_EnableDrag");
    def<Lua_GetCollideObject_>(L, "Lua_GetCollideObject_");
    def<Lua_MoveTo_>(L, "Lua_MoveTo_");
    def<Lua_MoveToWithSpeed_>(L, "Lua_MoveToWithSpeed_");
    def<Lua_IsDraging>(L, "Lua_IsDraging");
    def<Lua_GetDragSpeed>(L, "Lua_GetDragSpeed");
    def<ByName<ISDragable_SetMoveAnimation>::call>(L, "Lua_SetMoveAnimation");
    def<ByName<ISDragable_SetMoveToNormalAnimation>::call>(L, "Lua_SetMoveToNormalAnimation");
    def<ByName<ISDragable_SetReleaseDragAction>::call>(L, "Lua_SetReleaseDragAction");
    // Names the helper above and not the ISDragable function directly, since that one takes an
    // XUIRect and a script passes four numbers.
    def<ByName<SetCollisionRect>::call>(L, "Lua_SetCollisionRect");
    def<ByName<ISDragable_EnableLimitDragArea>::call>(L, "Lua_LimitDragArea");
    def<ByName<ISDragable_SetDragArea>::call>(L, "Lua_SetDragArea");
    def<ByName<ISDragable_AddCollidableObject>::call>(L, "Lua_AddCollidableObject_");
    def<ByName<ISDragable_RemoveAllCollidableObject>::call>(L, "Lua_RemoveAllCollidableObject");
    def<Lua_IsDragableControlTouched>(L, "Lua_IsDragableControlTouched");
    def<Lua_PlayAnim_>(L, "Lua_PlayAnim_");
    def<Lua_GetPosition>(L, "Lua_GetPosition");
}

void _RegisterIndicatorAPI(lua_State* L)
{
    const Constant indicators[] = {{"MNR", 0}, {"DNR", 1}, {"BNR", 2}, {"FND", 3}};
    SetConstants(L, indicators);
    Def<ISCore_NotifyIndicatorDone>(L, "ISCore_NotifyIndicatorDone");
}

void _RegisterISWordBuildItem(lua_State* L)
{
    using IStage::ISWordBuildItemOri;
    // Scripts see the class under a name without the native ending. No constructor is registered
    // here; ISWordBuildItemFromHandle casts an element to it.
    lua_tinker::class_add<ISWordBuildItemOri>(L, "ISWordBuildItem");
    lua_tinker::class_def<ISWordBuildItemOri>(L, "SetHitSFX", &ISWordBuildItemOri::SetHitSFX);
    lua_tinker::class_def<ISWordBuildItemOri>(L, "SetMoveSFX", &ISWordBuildItemOri::SetMoveSFX);
    lua_tinker::def<ISWordBuildItemFromHandle>(L, "ISWordBuildItemFromHandle");
}

void _RegisterEventQueueAPI(lua_State* L)
{
    Def<IsEventDone>(L, "IsEventDone");
    // Raw because it pushes either a copy of the record or nil.
    lua_register(L, "ISEQueue_GetTop", _ISEQueue_GetTop);
    Def<ISEQueue_Pop>(L, "ISEQueue_Pop");
    lua_tinker::def<_ISEQueue_Push>(L, "ISEQueue_Push");
    Def<ISEQueue_Clear>(L, "ISEQueue_Clear");
    Def<ISEQueue_Empty, NonZero>(L, "ISEQueue_Empty");
}

}  // namespace

// The script manager must have its Lua state before this is called. Without one it writes a trace
// and registers nothing; the caller gets no result that would tell it so.
void ISStageScriptGlue_Init()
{
    lua_State* L = crim::_internal::_current_lua_context();
    if (!L) {
        TRACE_ALWAYS("ISStageScriptGlue_Init: no script state");
        return;
    }
    // These calls go through the script manager and aren't given L, which is itself the manager's
    // current state.
    crim::cmRegisterGlobalMethod("imIsJustTouched", imIsJustTouched);
    crim::cmRegisterGlobalMethod("imIsTouched", imIsTouched);
    _RegisterXuiEngineAPI(L);
    _RegisterAnimationAPI(L);
    _RegisterAudioEngineAPI(L);
    _RegisterIStageCoreAPI(L);
    _RegisterSoundAPI(L);
    _RegisterSequencerAPI(L);
    _RegisterTextAPI(L);
    _RegisterVudizuAPI();
    _RegisterQzEngineAPI();
    _RegisterLuaAPI(L);
    // Bound after _RegisterIStageCoreAPI, on its own, although it shares that function's ISCore
    // prefix; look here for names that are not in the core list.
    lua_tinker::def<_ISCore_PlayInteractable>(L, "ISCore_PlayInteractable");
    Def<ISCore_NotifyMiniGameScore>(L, "ISCore_NotifyMiniGameScore");
    _RegisterIndicatorAPI(L);
    _RegisterISWordBuildItem(L);
    _RegisterEventQueueAPI(L);
}
