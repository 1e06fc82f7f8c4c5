// The stage's animation functions on touch animations and effects, and the
// timeline functions of the current spread scene. Functions that take an
// optional scene or parent use the current scene of the book layer when given
// none. Instance ids come from the stage's play counter; -1 means any.
#pragma once

struct _XUIOBJ;

// Plays a named animation on a touch animation: "<visual>name" first switches
// the control's visual; "[enable]", "[disable]", "[show]" and "[hide]" (any
// case, the closing bracket optional) are commands to the control. 1 on
// success; 0 for a null or empty name or another class.
int ISAnim_Play(_XUIOBJ* obj, const char* name, const char* endName, int notifyEnd, int backToNormal,
                int* outInstId);
// Back to idle when instId is -1, the control's current id, or the control
// has none; 1, else 0.
int ISAnim_Stop(_XUIOBJ* obj, int instId);
// The touch animation's playing state when instId is -1 or its current
// instance id; 0 for another instance id or another class.
int ISAnim_IsPlaying(_XUIOBJ* obj, int instId);
// The control's current instance id; 0 for another class.
int ISAnim_GetInstId(_XUIOBJ* obj);
// The animation last started, "Normal" when none; null for another class.
const char* ISAnim_GetCurrentPlayingAnimationName(_XUIOBJ* obj);

// Makes an effect from the visual under parent (default: the effects
// layer's scene, in screen coordinates), moves it to (x, y) and plays its
// visual from startFrame to endFrame, after which it goes by itself; the
// effect id, -1 when it could not be made.
int ISAnim_PlaySFX(float x, float y, const char* visual, const char* startFrame, const char* endFrame,
                   _XUIOBJ* parent, const char* prefix);
// Destroys the effect; 0, or 0x80004005 when there is no such effect.
int ISAnim_StopSFX(int id);
int ISAnim_PlayRightSFX(float x, float y, _XUIOBJ* parent);
int ISAnim_PlayWrongSFX(float x, float y, _XUIOBJ* parent);
// The right or wrong effect where the screen was last touched.
int ISAnim_PlayActivityResponseCA();
int ISAnim_PlayActivityResponseWA();

// The spread scene's timeline. Play and GoTo play from a frame to the end,
// not looping, children included; with an instance id out they take a new
// id, which becomes the scene's. An id other than -1 that is not the scene's
// is refused.
int ISSpread_TimelinePlay(_XUIOBJ* scene, int* outInstId);
// -1 for a foreign id, 0 when the frame does not exist, else 1.
int ISSpread_TimelineGoTo(const char* frameName, int play, _XUIOBJ* scene, int* inOutInstId);
// Jumps to the first stop frame after the current frame; 1, or 0 when there
// is none.
int ISSpread_TimelineGotoNextStopNamedFrame(_XUIOBJ* scene, int instId);
int ISSpread_TimelineStop(_XUIOBJ* scene, int instId);
// Milliseconds; -1 for a foreign id or no timeline, 0 without a scene.
int ISSpread_TimelineGetPosition(_XUIOBJ* scene, int instId);
// A foreign id counts as stopped; a scene without a timeline as stopped and
// paused.
int ISSpread_TimelineIsPlaying(_XUIOBJ* scene, int instId);
int ISSpread_TimelineIsPaused(_XUIOBJ* scene, int instId);
int ISSpread_TimelineIsStopped(_XUIOBJ* scene, int instId);
