/*
 * Turns finger positions into an evenly spaced trail and draws a textured square on each point.
 * Drawto measures every new position against the newest stored point and fills the gap between
 * them, render walks the list from newest to oldest, and vanish empties it so that the next Drawto
 * starts a new trail.
 */
#include "IStage/Brush.h"

#include "GEBase/Math/ttyper.h"
#include "GERender/GLDynamicRender.h"
#include "GERender/GLPort.h"
#include "GERender/GLTexture.h"

#include <GLES/gl.h>
#include <cmath>
#include <new>

namespace Misc {

namespace {

// Farther than this many widths from the newest point, a position is taken
// for a glitch of the touch screen rather than a finger movement.
const float kMaxJumpWidths = 5.0f;

} // namespace

Brush::Brush() : FXMPList<Point>(kPoolSize) {}

Brush::~Brush()
{
    vanish();
    // The texture is only let go here, not deleted: the brush does not own it.
    mTexture = nullptr;
}

bool Brush::add(const Point& p)
{
    void* block = Malloc();
    if (!block)
        return false;
    new (block) Point(p);
    return true;
}

void Brush::Drawto(const Point& p)
{
    const Point* last = newest();
    if (!last) {
        add(p);
        return;
    }
    const float dx = p.x - last->x, dy = p.y - last->y;
    const float epsilon = ttyper<float>::Epsilon;
    if (std::fabs(dy) < epsilon && std::fabs(dx) < epsilon)
        return;
    const float len = std::sqrt(dx * dx + dy * dy);
    // Negated so that a length that is not a number is refused too. At width 16 the limit is 80; a
    // refused position leaves the newest point as it was.
    if (!(len <= kMaxJumpWidths * mWidth))
        return;
    const float ux = dx / len, uy = dy / len;
    const float step = mWidth * 0.25f;
    float rest = len;
    // At width 16 the step is 4: a move of 10 adds points at 4 and 8, then p itself at 10. The
    // strict comparison keeps a move of exactly 8 from placing a point on top of p.
    while (step < rest) {
        const Point* from = newest();
        if (!add(Point(from->x + ux * step, from->y + uy * step)))
            return;
        rest -= step;
    }
    add(p);
}

void Brush::vanish()
{
    for (Point* p = newest(); p; p = older(p))
        Free(p);
}

void Brush::render() const
{
    if (!newest())
        return;
    GLDynamicRender& batch = GLDynamicRender::instance();
    glEnable(GL_TEXTURE_2D);
    GLPort::tglBindTextureAlways(mTexture ? mTexture->GetID() : 0, GL_TEXTURE_2D);
    if (!batch.Begin(GL_TRIANGLES, GLDynamicRender::kFormatPosition2D | GLDynamicRender::kFormatTexCoord))
        return;
    const float h = mWidth / 2.0f;
    // Two triangles per point: corners (-,-), (+,-), (-,+), (-,+), (+,-), (+,+).
    static const float kCorners[6][2] = {{-1, -1}, {1, -1}, {-1, 1}, {-1, 1}, {1, -1}, {1, 1}};
    for (Point* p = newest(); p; p = older(p)) {
        for (const auto& corner : kCorners) {
            const int32_t position[2] = {GLPort::tglFloatToFixed(p->x + corner[0] * h),
                                         GLPort::tglFloatToFixed(p->y + corner[1] * h)};
            // A corner sign of -1 becomes texture coordinate 0 and 1 stays 1, so each square shows
            // the whole texture.
            const int32_t uv[2] = {GLPort::tglFloatToFixed(corner[0] > 0 ? 1.0f : 0.0f),
                                   GLPort::tglFloatToFixed(corner[1] > 0 ? 1.0f : 0.0f)};
            const GLDynamicRender::VertexRef vertex{position, nullptr, nullptr, uv, nullptr, nullptr};
            batch.Transmit(&vertex);
        }
    }
    batch.End();
}

} // namespace Misc
