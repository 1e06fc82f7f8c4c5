// The bounds of the values the page's physics hands the physics library. The
// library keeps its assertions, so a value that breaks one of its
// preconditions ends the title; values far past a page's scale overflow its
// float arithmetic into such values, and make its steps costly. What scripts
// and scene files give is held within these bounds or refused, with one
// trace line that names the element.
#pragma once

class b2Body;
class b2Shape;

namespace IStage {
namespace PhysicsLimits {

// Places, pixels either way from the page's corner: a hundred metres, some
// twenty pages. The library's joints solve 2 x 2 systems whose entries grow
// with the inverse inertia times the squared distance to the anchor, and
// whose determinant multiplies two of them: within this world and the least
// inertia below it stays a float.
constexpr float kMaxPlace = 10000.0f;
// A body's width, height or diameter, pixels.
constexpr float kMaxSize = 10000.0f;
// Pixels per second, and radians per second.
constexpr float kMaxSpeed = 1000000.0f;
constexpr float kMaxSpin = 10000.0f;
// A body's angle and a joint's angle limits, radians.
constexpr float kMaxAngle = 10000.0f;
// What one force gives its body at most, metres per second squared.
constexpr float kMaxAcceleration = 10000.0f;
// Gravity's magnitude, metres per second squared.
constexpr float kMaxGravity = 1000.0f;
constexpr float kMaxFriction = 1000.0f;
constexpr float kMaxRestitution = 10.0f;
// A body's mass (kilograms) and rotational inertia (kilograms square metres)
// as a script's density makes them: a joint's impulse, made for the heavier
// of two bodies, is given the lighter one again at the next step times its
// inverse mass and inertia, and the velocities it makes must stay floats
// through the solver's iterations. The sample's crate weighs 1e-4 kilograms.
constexpr float kMinMass = 1e-6f;
constexpr float kMaxMass = 1e3f;
constexpr float kMinInertia = 1e-9f;
constexpr float kMaxInertia = 1e9f;

// Holds the value within [lowest, highest]; a value outside gets one trace
// line "Physics <who>: <what> <value> held at <bound>". A value that is no
// number is refused with a trace line: false.
bool Hold(float& value, float lowest, float highest, const char* who, const char* what);
// The same within [-most, most].
bool HoldWithin(float& value, float most, const char* who, const char* what);
// Whether the point (pixels) lies within kMaxPlace either way; a point that
// is no number does not.
bool InWorld(float x, float y);

// The densities at which the body's mass and rotational inertia stay within
// the bounds above. False when there is none: a body without mass, or one
// whose centre of mass lies so far from its origin that the library's float
// arithmetic could leave it no inertia (it asserts on that).
bool DensityRange(const b2Body& body, float& lowest, float& highest);
// The same for a body of this shape alone.
bool DensityRange(const b2Shape& shape, float& lowest, float& highest);

}  // namespace PhysicsLimits
}  // namespace IStage
