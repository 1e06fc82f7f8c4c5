#include "IStage/PhysicsLimits.h"

#include <box2d/box2d.h>

#include <cfloat>
#include <cmath>

#include "GEBase/trace.h"

namespace IStage {
namespace PhysicsLimits {

namespace {

// The library takes the inertia about the body's origin less the mass times
// the squared distance of the centre of mass, in float: what is left must
// stay far above that subtraction's rounding.
const double kLeastInertiaShare = 1e-4;

// Mass, centre and inertia about the origin of shapes of density 1, summed
// in double.
struct UnitMass {
    double mass = 0.0, x = 0.0, y = 0.0, inertia = 0.0;

    void Add(const b2Shape& shape)
    {
        b2MassData data;
        shape.ComputeMass(&data, 1.0f);
        mass += data.mass;
        x += static_cast<double>(data.mass) * data.center.x;
        y += static_cast<double>(data.mass) * data.center.y;
        inertia += data.I;
    }

    bool Range(float& lowest, float& highest) const
    {
        if (!(mass > 0.0) || !std::isfinite(mass) || !std::isfinite(inertia) || !std::isfinite(x) ||
            !std::isfinite(y))
            return false;
        const double cx = x / mass, cy = y / mass;
        const double central = inertia - mass * (cx * cx + cy * cy);
        if (!(central > kLeastInertiaShare * inertia))
            return false;
        const double low = std::fmax(kMinMass / mass, kMinInertia / central);
        const double high = std::fmin(kMaxMass / mass, kMaxInertia / central);
        if (!(low <= high) || !(low <= FLT_MAX) || !(high >= FLT_MIN))
            return false;
        lowest = static_cast<float>(low);
        highest = static_cast<float>(std::fmin(high, static_cast<double>(FLT_MAX)));
        // Rounded to float, the bounds may step outside: they are brought back.
        if (static_cast<double>(lowest) < low)
            lowest = std::nextafter(lowest, FLT_MAX);
        if (static_cast<double>(highest) > high)
            highest = std::nextafter(highest, 0.0f);
        return lowest <= highest;
    }
};

}  // namespace

bool Hold(float& value, float lowest, float highest, const char* who, const char* what)
{
    if (std::isnan(value)) {
        TRACE_ALWAYS("Physics %s: %s refused, it is not a number", who, what);
        return false;
    }
    const float held = value < lowest ? lowest : (value > highest ? highest : value);
    if (held != value) {
        TRACE_ALWAYS("Physics %s: %s %g held at %g", who, what, static_cast<double>(value),
                     static_cast<double>(held));
        value = held;
    }
    return true;
}

bool HoldWithin(float& value, float most, const char* who, const char* what)
{
    return Hold(value, -most, most, who, what);
}

bool InWorld(float x, float y) { return std::fabs(x) <= kMaxPlace && std::fabs(y) <= kMaxPlace; }

bool DensityRange(const b2Body& body, float& lowest, float& highest)
{
    UnitMass unit;
    for (const b2Fixture* f = body.GetFixtureList(); f; f = f->GetNext())
        unit.Add(*f->GetShape());
    return unit.Range(lowest, highest);
}

bool DensityRange(const b2Shape& shape, float& lowest, float& highest)
{
    UnitMass unit;
    unit.Add(shape);
    return unit.Range(lowest, highest);
}

}  // namespace PhysicsLimits
}  // namespace IStage
