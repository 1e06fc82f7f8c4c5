/*
 * Simulates, cuts and draws a rope stored as an array of particles, each holding the rest length
 * of the spring to the one before it. Update recomputes the forces and then moves the particles,
 * once per sub-step; IsStatic reads the velocity and force this leaves in the tail. CutAt splits
 * the array between this rope and a second one, which afterwards runs through the same Update and
 * Render. Nearly everything depends on mCount, which is 0 until init succeeds. Render also
 * advances the fade that FadeOut starts.
 */
#include "IStage/CutableRope.h"

#include "GEBase/Math/FloatHack.h"
#include "GEBase/Math/ttyper.h"
#include "GERender/GLDynamicRender.h"
#include "GERender/GLPort.h"
#include "GERender/Render2D.h"
#include "IStage/ISCore.h"

#include <GLES/gl.h>

#include <cmath>
#include <cstring>
#include <new>

namespace RopeInternal {

template <>
const tMath::tVector<float, 3> TParticle<float, 3>::_gravity_acceleration(0.0f, 30.0f, 0.0f);
template <>
const float TParticle<float, 3>::_springCoefficient = 80.0f;
template <>
const float TParticle<float, 3>::_airFriction = 0.4f;

} // namespace RopeInternal

namespace CutTheRope {

namespace {

typedef CutableRope::Vec3 Vec3;

// Simulated time per millisecond of frame, and the longest sub-step.
const float kTimePerMs = 1.0f / 60.0f;
// Just above 1/60, the simulated time of one millisecond, so whole-millisecond frames of usual
// length get one sub-step per millisecond.
const float kMaxSubStep = 0.0169f;
// A frame of more than about 4 s (a stalled device) is stepped in this many
// sub-steps, longer ones: the count stays in an int and the frame ends.
const float kMostSubSteps = 4096.0f;
// Mass of the particle a cut adds at the cut point.
const float kCutMass = 2.0f;
// Half the width of the drawn strip.
const float kHalfWidth = 3.0f;

bool IsZero(float v) { return FloatHack::LessThan(FloatHack::FastAbs(v), ttyper<float>::Epsilon); }

bool IsZero(const Vec3& v) { return IsZero(v.x) && IsZero(v.y) && IsZero(v.z); }

float Length(const Vec3& v) { return FloatHack::FastSqrt1(v.x * v.x + v.y * v.y + v.z * v.z); }

// Spring force on a particle at from towards one at to.
void AddSpring(Vec3& force, const Vec3& from, const Vec3& to, float rest)
{
    // Particles at the same place give the spring no direction, and the division by the length
    // below would fail. This is the normal state after init, which puts all particles at one
    // point.
    const Vec3 d = to - from;
    if (IsZero(d))
        return;
    const double squared = double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z;
    const float length = float(std::sqrt(squared));
    const Vec3 unit = d * (1.0f / length);
    // A stretched spring pulls towards the neighbour and a compressed one pushes away: with a rest
    // length of 10, a length of 12 gives 2 * 80 = 160 towards it, a length of 8 gives 160 away
    // from it.
    force += (length - rest) * (CutableRope::Particle::_springCoefficient * unit);
}

Vec3 Zero() { return Vec3(0.0f, 0.0f, 0.0f); }

// Half the strip's width across the segment from a to b.
void HalfWidthNormal(const Vec3& a, const Vec3& b, float& nx, float& ny)
{
    // The segment turned by a right angle, then scaled to kHalfWidth: from (0, 0) to (0, 10) it is
    // (10, 0), which becomes about (3, 0). Coinciding ends give a zero normal instead of a
    // division by zero.
    nx = b.y - a.y;
    ny = a.x - b.x;
    const float squared = nx * nx + ny * ny;
    const float inverse = squared > 0.0f ? FloatHack::InvSqrt(squared) : 0.0f;
    nx *= inverse * kHalfWidth;
    ny *= inverse * kHalfWidth;
}

} // namespace

GLTexture* CutableRope::mTexture = nullptr;

CutableRope::CutableRope() : mColour(1.0f, 1.0f, 1.0f, 1.0f) {}

CutableRope::CutableRope(const tMath::tVector<float, 4>& colour) : mColour(colour) {}

CutableRope::~CutableRope() = default;

// The old particles are freed first, so a failed allocation leaves an empty rope, not the earlier
// one. A rope of 5 particles and length 100 gets four springs of 25. The mass must not be zero,
// because Update divides by it.
bool CutableRope::init(const Vec3& pos, unsigned count, float length, float mass)
{
    const unsigned n = count < 2 ? 2 : count;
    delete[] mParticles;
    mParticles = new (std::nothrow) Particle[n];
    mCount = mParticles ? n : 0;
    const float rest = length / float(count < 2 ? 1 : count - 1);
    for (unsigned i = 0; i < mCount; ++i)
        mParticles[i] = Particle{pos, Zero(), Zero(), rest, mass};
    return mParticles != nullptr;
}

// Starts each force afresh from gravity, then adds the springs to both neighbours and the drag
// against the velocity. The spring below particle i keeps its rest length in particle i + 1, so
// both ends of a spring use the same value and pull equally.
void CutableRope::ComputeForces()
{
    for (int i = int(mCount) - 1; i >= 0; --i) {
        Particle& p = mParticles[i];
        p.force = p.mass * Particle::_gravity_acceleration;
        if (i > 0)
            AddSpring(p.force, p.position, mParticles[i - 1].position, p.restLength);
        if (i < int(mCount) - 1)
            AddSpring(p.force, p.position, mParticles[i + 1].position, mParticles[i + 1].restLength);
        p.force -= Particle::_airFriction * p.velocity;
    }
}

void CutableRope::Update(float frameMs)
{
    const float time = frameMs * kTimePerMs;
    // Also turns away a time that is not a number. A time of zero passes: it takes one sub-step of
    // length 0, which refreshes the forces and moves nothing.
    if (!(time >= 0.0f) || mCount == 0)
        return;
    // A frame of 16 ms is 0.267 of simulated time; divided by 0.0169 and plus one that is 16.8, so
    // 16 sub-steps of 1/60 each.
    const int steps = int(std::fmin(time / kMaxSubStep + 1.0f, kMostSubSteps));
    const float h = time / float(steps);
    for (int step = 0; step < steps; ++step) {
        // All forces are computed before any particle moves, so that both ends of a spring see the
        // same positions.
        ComputeForces();
        // Stops at mFirstMovable: a pinned head receives a force but is never moved by it.
        for (int j = int(mCount) - 1; j >= int(mFirstMovable); --j) {
            Particle& p = mParticles[j];
            const Vec3 a = p.force / p.mass;
            p.velocity += h * a;
            // Uses the velocity updated on the line before; swapping the two changes the motion.
            p.position += h * p.velocity + 0.5f * h * (h * a);
        }
    }
}

bool CutableRope::IsStatic() const
{
    if (mCount == 0)
        return true;
    // Only the tail is looked at, with tighter limits sideways than vertically. The force is the
    // one from before the last move, and a rope fresh from init passes too, since its velocities
    // and forces are still zero.
    const Particle& tail = mParticles[mCount - 1];
    return std::fabs(double(tail.velocity.x)) <= 0.0009 && std::fabs(tail.velocity.y) <= 0.05f &&
           std::fabs(double(tail.force.x)) <= 0.0005 && std::fabs(tail.force.y) <= 0.5f;
}

int CutableRope::FindSegIndex(const Vec3& p) const
{
    for (unsigned i = 1; i < mCount; ++i) {
        // The lower end belongs to the segment, the upper end does not: with particles at heights
        // 0, 10 and 20, height 10 gives 1, 15 gives 2 and 0 gives 0. Where a rope doubles back,
        // the segment nearest the head wins.
        if (mParticles[i - 1].position.y < p.y && p.y <= mParticles[i].position.y)
            return int(i);
    }
    return 0;
}

Vec3 CutableRope::HeadPos() const { return mCount ? mParticles[0].position : Zero(); }

Vec3 CutableRope::TailPos() const { return mCount ? mParticles[mCount - 1].position : Zero(); }

Vec3 CutableRope::CheckCut(const Vec3& a, const Vec3& b) const
{
    const Vec3 head = HeadPos();
    const Vec3 tail = TailPos();
    const float swipeMinX = std::fmin(a.x, b.x), swipeMaxX = std::fmax(a.x, b.x);
    const float swipeMinY = std::fmin(a.y, b.y), swipeMaxY = std::fmax(a.y, b.y);
    const float ropeMinX = std::fmin(head.x, tail.x), ropeMaxX = std::fmax(head.x, tail.x);
    const float ropeMinY = std::fmin(head.y, tail.y), ropeMaxY = std::fmax(head.y, tail.y);
    // The rope counts here as the box spanned by its head and tail; the particles between play no
    // part. Boxes that just touch still overlap.
    if (ropeMaxY < swipeMinY || ropeMinY > swipeMaxY || ropeMaxX < swipeMinX || ropeMinX > swipeMaxX)
        return Zero();
    const Vec3 d = a - b;
    // A swipe with a point that is not a finite number crosses nothing (its
    // length has no square root).
    if (!std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.z))
        return Zero();
    const float length = Length(d);
    // A swipe that did not move crosses nothing.
    if (length <= 0.0f)
        return Zero();
    const float t = std::fabs(head.x - tail.x) / length;
    return Vec3(head.x, a.y + t * d.y, a.z + t * d.z);
}

// Everything that can fail comes before the first change to either rope, which is what leaves both
// intact on false. With particles at heights 0, 10, 20, 30 and 40, a cut at 15 finds segment 2:
// this rope keeps 0, 10 and a new tail at 15, and the piece gets 15, 20, 30 and 40. A cut at
// exactly 20 adds no extra particle to the piece. The piece must be a different rope from this
// one.
bool CutableRope::CutAt(const Vec3& p, const Vec3& vel, SharedPtr<CutableRope>& piece)
{
    if (mCount < 2 || !piece || p.y >= TailPos().y)
        return false;
    const int s = FindSegIndex(p);
    // At or above the head there is no segment to cut, and no particle
    // before the first to measure from.
    if (s < 1)
        return false;
    const unsigned first = unsigned(s);
    const bool onParticle = p.y == mParticles[first].position.y;
    const unsigned pieceCount = mCount - first + (onParticle ? 0 : 1);
    if (pieceCount < 2)
        return false;
    Particle* particles = new (std::nothrow) Particle[pieceCount];
    if (!particles)
        return false;
    unsigned k = 0;
    if (!onParticle)
        particles[k++] = Particle{p, Zero(), Zero(), Length(mParticles[first].position - p), kCutMass};
    for (unsigned i = first; i < mCount; ++i, ++k) {
        particles[k] = mParticles[i];
        particles[k].velocity = Zero();
    }
    particles[pieceCount - 1].velocity = Zero();
    // The first particle has no spring above it; its rest length is only carried to the second,
    // whose spring now reaches up to the cut point. In the cut at 15 that is 5.
    particles[1].restLength = particles[0].restLength;
    delete[] piece->mParticles;
    piece->mParticles = particles;
    piece->mCount = pieceCount;
    // Nothing pins the piece, so its first particle moves as well.
    piece->mFirstMovable = 0;
    // Overwrites the particle just below the cut, so it has to follow the copying above. The array
    // keeps its size; lowering mCount hides the rest.
    mParticles[first] = Particle{p, vel, Zero(), Length(p - mParticles[first - 1].position), kCutMass};
    mCount = first + 1;
    return true;
}

void CutableRope::FadeOut(float seconds)
{
    mFading = true;
    mFadeDuration = seconds;
    mFadeElapsed = 0.0f;
}

void CutableRope::Render()
{
    if (mCount < 2)
        return;
    float alpha = mColour.w;
    if (mFading) {
        // The fade advances per call, so Render should run once a frame. Half a second into a fade
        // of 2 s the alpha is 0.75; it replaces the colour's own alpha, and a duration of zero
        // hides the rope at once.
        mFadeElapsed += float(ISCore_GetFrameDeltaTime()) / 1000.0f;
        alpha = mFadeDuration > 0.0f ? 1.0f - mFadeElapsed / mFadeDuration : 0.0f;
        if (alpha < 0.0f)
            alpha = 0.0f;
    }
    auto channel = [](float v) { return uint32_t(uint8_t(int(v * 255.0f))); };
    // The x channel lands in the lowest byte and alpha in the highest: white at alpha 0.75 is
    // 0xBFFFFFFF. Both drawing paths copy these bytes to the vertices as they lie in memory.
    const uint32_t colour =
        channel(alpha) << 24 | channel(mColour.z) << 16 | channel(mColour.y) << 8 | channel(mColour.x);
    if (!mTexture) {
        RenderUntextured(colour);
        return;
    }
    if (!Render2D::exists())
        return;
    Render2D& batch = Render2D::instance();
    batch.begin(Render2D::kModePosition | Render2D::kModeTexCoord | Render2D::kModeColor);
    batch.swapTexture(mTexture, 1, 0.0f);
    for (unsigned i = 0; i + 1 < mCount; ++i) {
        const Vec3& a = mParticles[i].position;
        const Vec3& b = mParticles[i + 1].position;
        float nx = 0.0f, ny = 0.0f;
        HalfWidthNormal(a, b, nx, ny);
        batch.reserveQuads(1);
        const float corners[4][4] = {{b.x - nx, b.y - ny, 0.0f, 0.0f},
                                     {b.x + nx, b.y + ny, 0.0f, 1.0f},
                                     {a.x + nx, a.y + ny, 1.0f, 0.0f},
                                     {a.x - nx, a.y - ny, 1.0f, 1.0f}};
        for (const auto& corner : corners) {
            batch.vertex2(corner[0], corner[1]);
            batch.tex2(corner[2], corner[3]);
            std::memcpy(batch.current().m_pColCursor, &colour, sizeof colour);
            // The colour is written straight through the cursor, which therefore has to be moved
            // on by hand for every vertex.
            batch.current().m_pColCursor += sizeof colour;
        }
    }
    batch.end();
}

void CutableRope::RenderUntextured(uint32_t colour) const
{
    // Without the renderer (not started, or released) there is nothing to draw with.
    if (!GLDynamicRender::exists())
        return;
    GLDynamicRender& renderer = GLDynamicRender::instance();
    glDisable(GL_TEXTURE_2D);
    if (renderer.Begin(GL_TRIANGLES, GLDynamicRender::kFormatPosition2D | GLDynamicRender::kFormatColorByte)) {
        uint8_t rgba[4];
        std::memcpy(rgba, &colour, sizeof rgba);
        for (unsigned i = 0; i + 1 < mCount; ++i) {
            const Vec3& a = mParticles[i].position;
            const Vec3& b = mParticles[i + 1].position;
            float nx = 0.0f, ny = 0.0f;
            HalfWidthNormal(a, b, nx, ny);
            // Two triangles that share the diagonal from the first corner at b to the first at a.
            const float xy[6][2] = {{b.x - nx, b.y - ny}, {b.x + nx, b.y + ny}, {a.x + nx, a.y + ny},
                                    {b.x - nx, b.y - ny}, {a.x + nx, a.y + ny}, {a.x - nx, a.y - ny}};
            for (const auto& corner : xy) {
                const int32_t position[2] = {GLPort::tglFloatToFixed(corner[0]), GLPort::tglFloatToFixed(corner[1])};
                const GLDynamicRender::VertexRef vertex{position, nullptr, nullptr, nullptr, nullptr, rgba};
                renderer.Transmit(&vertex);
            }
        }
        renderer.End();
    }
    // Outside the if, so texturing comes back on even when Begin refuses.
    glEnable(GL_TEXTURE_2D);
}

} // namespace CutTheRope
