// The glowing trail that follows the child's finger in the cut-the-rope
// activity: recent touch points that live 600 ms each, drawn as a strip
// whose transparency follows each point's remaining life.
#pragma once
#include "GEBase/MemoryPool.h"
#include "GEBase/Math/tVector.h"

#include <cstdint>

class GLTexture;

class LightKnife {
public:
    struct node {
        float life;
        tMath::tVector<float, 2> position;
    };
    static constexpr unsigned kMaxNodes = 300;
    static constexpr float kLifeMs = 600.0f;

    LightKnife(float width, const tMath::tVector<float, 4>& colour);
    ~LightKnife();
    LightKnife(const LightKnife&) = delete;
    LightKnife& operator=(const LightKnife&) = delete;

    // Adds p as the newest point, unless it equals the newest one or the
    // pool is full.
    void Dragto(const tMath::tVector<float, 2>& p);
    // Ages every point by dtMs; points whose life runs out are freed.
    void update(float dtMs);
    void vanish();
    void render() const;

    // The 16.16 texture u of the two strip vertices of the i-th node from
    // the newest, in a trail of count nodes.
    static void stripTexU(int i, unsigned count, int32_t& u0, int32_t& u1);

    // Not owned; null draws a plain line.
    void setTexture(GLTexture* texture) { mTexture = texture; }
    GLTexture* texture() const { return mTexture; }
    unsigned count() const { return mNodes.getUsedNum(); }
    // Null without points.
    const node* newest() const { return mNodes.newest(); }
    static const node* older(const node* n) { return FXMPList<node>::older(const_cast<node*>(n)); }

private:
    float mWidth;
    tMath::tVector<float, 4> mColour;
    GLTexture* mTexture = nullptr;
    FXMPList<node> mNodes;
};
