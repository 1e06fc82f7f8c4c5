/*
 * Keeps a finger trail as a pool of timed points and draws it as a textured strip, or as a plain
 * line without a texture. Dragto adds points at the newest end, update ages them and frees the
 * expired ones, and render walks from newest to oldest. All points start with the same life and
 * age together, so the trail dies from its old end.
 */
#include "IStage/LightKnife.h"

#include "GEBase/Math/FloatHack.h"
#include "GEBase/Math/ttyper.h"
#include "GERender/GLDynamicRender.h"
#include "GERender/GLPort.h"
#include "GERender/GLTexture.h"

#include <GLES/gl.h>

#include <new>

namespace {

// Texture coordinates of the strip's middle: the blade's bright core
// stretches over every node but the first four and the last three.
const int32_t kCoreU0 = 0x4CCD;
// In 16.16 fixed point 0x4CCD is about 0.3 and 0xB333 about 0.7, so the core covers the middle 40
// percent of the texture's u range.
const int32_t kCoreU1 = 0xB333;
const int32_t kOne = 0x10000;

bool SamePoint(const tMath::tVector<float, 2>& a, const tMath::tVector<float, 2>& b)
{
    const float epsilon = ttyper<float>::Epsilon;
    return FloatHack::LessThan(FloatHack::FastAbs(a.y - b.y), epsilon) &&
           FloatHack::LessThan(FloatHack::FastAbs(a.x - b.x), epsilon);
}

} // namespace

LightKnife::LightKnife(float width, const tMath::tVector<float, 4>& colour)
    : mWidth(width), mColour(colour), mNodes(kMaxNodes)
{
}

LightKnife::~LightKnife()
{
    vanish();
    mTexture = nullptr;
}

void LightKnife::Dragto(const tMath::tVector<float, 2>& p)
{
    const node* last = mNodes.newest();
    // Two equal neighbours would form a segment of length zero, from which render could not derive
    // a normal.
    if (last && SamePoint(p, last->position))
        return;
    // A full pool drops the new point and keeps the old ones; adding works again once update has
    // freed some.
    if (mNodes.getUsedNum() >= kMaxNodes)
        return;
    void* memory = mNodes.Malloc();
    if (!memory)
        return;
    new (memory) node{kLifeMs, p};
}

void LightKnife::update(float dtMs)
{
    if (dtMs == 0.0f)
        return;
    // The pool keeps a freed node's link to its older neighbour, so the walk
    // may free as it goes.
    for (node* n = mNodes.newest(); n;) {
        node* next = FXMPList<node>::older(n);
        n->life -= dtMs;
        // At 16 ms per update a point has 8 ms left after 37 updates and is freed by the 38th.
        if (n->life <= 0.0f)
            mNodes.Free(n);
        n = next;
    }
}

void LightKnife::vanish()
{
    while (node* n = mNodes.newest())
        mNodes.Free(n);
}

void LightKnife::stripTexU(int i, unsigned count, int32_t& u0, int32_t& u1)
{
    // In a trail of 10 nodes, 4, 5 and 6 take the core; node 2 gets 0.2 and node 8 gets 0.8 on
    // both sides. Trails of 7 nodes or fewer have no core. The cast to int keeps count - 3 from
    // wrapping for very short trails.
    if (i >= 4 && i < int(count) - 3) {
        u0 = kCoreU0;
        u1 = kCoreU1;
        return;
    }
    u0 = u1 = GLPort::tglFloatToFixed(float(i) / float(count));
}

void LightKnife::render() const
{
    const unsigned count = mNodes.getUsedNum();
    // Without the renderer (not started, or released) there is nothing to draw with.
    if (count < 2 || !GLDynamicRender::exists())
        return;
    GLDynamicRender& renderer = GLDynamicRender::instance();
    if (mTexture) {
        glEnable(GL_TEXTURE_2D);
        GLPort::tglBindTexture(mTexture->GetID(), GL_TEXTURE_2D);
        if (!renderer.Begin(GL_TRIANGLE_STRIP, GLDynamicRender::kFormatPosition2D |
                                                   GLDynamicRender::kFormatColorFixed |
                                                   GLDynamicRender::kFormatTexCoord))
            return;
    } else {
        // Without a texture the line takes its colour alone; a texture left
        // bound by another draw would tint it.
        glDisable(GL_TEXTURE_2D);
        if (!renderer.Begin(GL_LINE_STRIP, GLDynamicRender::kFormatPosition2D | GLDynamicRender::kFormatColorFixed)) {
            // The failed Begin skips the restore at the end, so texturing is switched back on
            // here.
            glEnable(GL_TEXTURE_2D);
            return;
        }
    }
    int32_t rgba[4] = {GLPort::tglFloatToFixed(mColour.x * 255.0f), GLPort::tglFloatToFixed(mColour.y * 255.0f),
                       GLPort::tglFloatToFixed(mColour.z * 255.0f), 0};
    int i = 0;
    for (const node* p = mNodes.newest(); p; p = older(p), ++i) {
        const node* q = older(p);
        // The oldest node only gives its newer neighbour a direction and sends no vertex, so n
        // nodes yield n - 1 steps.
        if (!q)
            break;
        // The segment turned by a right angle, then scaled to length one. From p (10, 0) to q (0,
        // 0) it is (0, 1), and with a width of 8 the two strip vertices are (10, -4) and (10, 4).
        tMath::tVector<float, 2> normal(q->position.y - p->position.y, p->position.x - q->position.x);
        normal = normal * FloatHack::InvSqrt(normal.x * normal.x + normal.y * normal.y);
        // Fades in proportion to the life left: at 300 of 600 ms it is half of mColour.w.
        rgba[3] = GLPort::tglFloatToFixed(mColour.w * p->life / kLifeMs);
        if (!mTexture) {
            const int32_t position[2] = {GLPort::tglFloatToFixed(p->position.x),
                                         GLPort::tglFloatToFixed(p->position.y)};
            const GLDynamicRender::VertexRef vertex{position, nullptr, rgba, nullptr, nullptr, nullptr};
            renderer.Transmit(&vertex);
            continue;
        }
        const tMath::tVector<float, 2> half = normal * (mWidth * 0.5f);
        int32_t u0 = 0, u1 = 0;
        stripTexU(i, count, u0, u1);
        const tMath::tVector<float, 2> a = p->position - half;
        const tMath::tVector<float, 2> b = p->position + half;
        const int32_t positionA[2] = {GLPort::tglFloatToFixed(a.x), GLPort::tglFloatToFixed(a.y)};
        const int32_t texA[2] = {u0, 0};
        const int32_t positionB[2] = {GLPort::tglFloatToFixed(b.x), GLPort::tglFloatToFixed(b.y)};
        const int32_t texB[2] = {u1, kOne};
        const GLDynamicRender::VertexRef first{positionA, nullptr, rgba, texA, nullptr, nullptr};
        const GLDynamicRender::VertexRef second{positionB, nullptr, rgba, texB, nullptr, nullptr};
        renderer.Transmit(&first);
        renderer.Transmit(&second);
    }
    renderer.End();
    if (!mTexture)
        glEnable(GL_TEXTURE_2D);
}
