// The stage's animation functions on touch animations and effects.
#pragma once

struct _XUIOBJ;

// The touch animation's playing state when instId is -1 or its current
// instance id; 0 for another instance id or another class.
int ISAnim_IsPlaying(_XUIOBJ* obj, int instId);
// Makes an effect from the visual under parent (default: the current scene),
// moves it to (x, y) and plays it from startFrame to endFrame; the effect id.
int ISAnim_PlaySFX(float x, float y, const char* visual, const char* startFrame, const char* endFrame,
                   _XUIOBJ* parent, const char* prefix);
