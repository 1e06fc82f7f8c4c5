// The trail a finger leaves while tracing a letter: textured squares laid
// densely along the finger's path, kept in a fixed pool of points and drawn
// in one batch.
#pragma once
#include "GEBase/Math/tVector.h"
#include "GEBase/MemoryPool.h"

class GLTexture;

namespace Misc {

class Brush : public FXMPList<tMath::tVector<float, 2>> {
public:
    typedef tMath::tVector<float, 2> Point;
    enum { kPoolSize = 300 };

    Brush();
    ~Brush() override;
    Brush(const Brush&) = delete;
    Brush& operator=(const Brush&) = delete;

    // Extends the trail to p, filling the gap every width/4; a repeated
    // point and a jump of more than five widths are ignored. Points beyond
    // the pool's room are dropped.
    void Drawto(const Point& p);
    // Returns every point to the pool.
    void vanish();
    // Draws the trail, newest point first, in the current model-view matrix.
    void render() const;

    GLTexture* mTexture = nullptr;
    float mWidth = 16.0f;

private:
    // False when the pool is full.
    bool add(const Point& p);
};

} // namespace Misc
