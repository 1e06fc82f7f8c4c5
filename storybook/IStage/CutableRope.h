// The ropes of the cut-the-rope activity: a chain of point masses joined by
// springs, pinned at its head and integrated in sub-steps each frame; a swipe
// that crosses it cuts it, and the lower piece falls freely. Coordinates are
// the scene's pixels with y growing downwards.
#pragma once
#include "GEBase/Math/tVector.h"

#include <cstdint>
#include <memory>

class GLTexture;

// The holder through which the scene and its falling pieces share ropes.
template <class T>
using SharedPtr = std::shared_ptr<T>;

namespace RopeInternal {

template <typename T, int N>
struct TParticle {
    tMath::tVector<T, N> position;
    tMath::tVector<T, N> velocity;
    tMath::tVector<T, N> force;
    // Of the spring to the previous particle.
    T restLength;
    T mass;

    static const tMath::tVector<T, N> _gravity_acceleration;
    static const T _springCoefficient;
    static const T _airFriction;
};

template <>
const tMath::tVector<float, 3> TParticle<float, 3>::_gravity_acceleration;
template <>
const float TParticle<float, 3>::_springCoefficient;
template <>
const float TParticle<float, 3>::_airFriction;

template <typename T, int N>
class TRope {
public:
    TRope() = default;
    ~TRope() { delete[] mParticles; }
    TRope(const TRope&) = delete;
    TRope& operator=(const TRope&) = delete;

    TParticle<T, N>* particles() { return mParticles; }
    const TParticle<T, N>* particles() const { return mParticles; }
    unsigned count() const { return mCount; }
    // 1 while the head is pinned, 0 for a free piece.
    uint8_t firstMovable() const { return mFirstMovable; }

protected:
    TParticle<T, N>* mParticles = nullptr;
    unsigned mCount = 0;
    uint8_t mFirstMovable = 1;
};

} // namespace RopeInternal

namespace CutTheRope {

class CutableRope : public RopeInternal::TRope<float, 3> {
public:
    typedef RopeInternal::TParticle<float, 3> Particle;
    typedef tMath::tVector<float, 3> Vec3;

    CutableRope();
    explicit CutableRope(const tMath::tVector<float, 4>& colour);
    virtual ~CutableRope();

    // count particles (at least 2) at pos, the rope's length shared by the
    // springs; false when the particles could not be allocated.
    bool init(const Vec3& pos, unsigned count, float length, float mass);
    // Integrates one frame of frameMs milliseconds in sub-steps.
    void Update(float frameMs);
    // The tail hangs still.
    bool IsStatic() const;
    // The i whose segment from particle i-1 to i holds height p.y; 0 for none.
    int FindSegIndex(const Vec3& p) const;
    // The zero vector for a rope without particles.
    Vec3 HeadPos() const;
    Vec3 TailPos() const;
    // Where the swipe from b to a crosses the rope; the zero vector when it
    // misses.
    Vec3 CheckCut(const Vec3& a, const Vec3& b) const;
    // Cuts at p: the part above keeps moving with vel, the part below goes
    // into piece at rest. False, with both ropes as they were, when p is not
    // between head and tail.
    bool CutAt(const Vec3& p, const Vec3& vel, SharedPtr<CutableRope>& piece);
    void Render();
    // Fades the rope out over seconds.
    void FadeOut(float seconds);
    bool IsFading() const { return mFading; }

    static void SetTexture(GLTexture* texture) { mTexture = texture; }
    static GLTexture* mTexture;

    // For the scene, which adds weight to the tail.
    Particle* particle(unsigned i) { return i < mCount ? &mParticles[i] : nullptr; }

private:
    void ComputeForces();
    void RenderUntextured(uint32_t colour) const;

    tMath::tVector<float, 4> mColour;
    float mFadeDuration = 0.0f;
    float mFadeElapsed = 0.0f;
    bool mFading = false;
};

} // namespace CutTheRope
