// One on-screen instance of a sprite animation: it holds a reference on the
// shared sprite data, plays its animations through a controller, places the
// current frame's boxes and draws each image layer as 16 x 16 cells.
#pragma once

#include <cstdint>

#include "GE2D/eDirection.h"
#include "GEBase/Math/tAABB.h"
#include "GERender/AnimationController.h"

namespace anim2d {

struct AnimBox {
    float left = 0, top = 0, right = 0, bottom = 0;
    float originX = 0, originY = 0;  // minus the local left and top
};

// Alignment flags of the collision box.
enum : uint32_t {
    ABA_KEEP_LEFT = 0x1,
    ABA_KEEP_TOP = 0x2,
    ABA_KEEP_RIGHT = 0x4,
    ABA_KEEP_BOTTOM = 0x8,
    ABA_SHIFT_X = 0x10,
    ABA_SHIFT_Y = 0x20,
};

class AnimatedModel2D {
public:
    AnimatedModel2D();
    ~AnimatedModel2D();
    AnimatedModel2D(const AnimatedModel2D&) = delete;
    AnimatedModel2D& operator=(const AnimatedModel2D&) = delete;

    int load(const char* name);
    int loadFromID(int handle);
    int loadFrom(const AnimatedModel2D& other);
    void release();

    int startAnimation(unsigned index, bool force, bool keepTime);
    int startAnimationByName(const char* name);
    int changeAction(unsigned index, bool force) { return startAnimation(index, force, false); }
    // Returns the top of the box delta.
    float update(float dt);
    int stop();
    int reset(bool rewind);
    bool isPlaying() const;
    unsigned getCurrentAnimationID() const;
    bool isAnimationExists(unsigned index) const;
    float getActionTime(unsigned index) const;
    bool isInActionTransition() const { return false; }
    void drawOBB() {}
    void changeDirection(eDirection direction);
    void setZOffsetRatio(float x, float y);
    void setAnimationPlaybackEventHandler(AnimationPlaybackEventHandler* handler);
    void setAnimationSFXHandler(AnimationSFXHandler* handler);
    bool layerExistNow(int layer) const;

    // Draws one layer: the current frame with animation 255 or key -1, else
    // that key frame. False when invisible.
    bool render(int layer, unsigned animation = 255, int key = -1);
    void display() { render(0); }
    int getCurrentRenderRect(AnimBox* box) const;
    int getCurrentRenderRect(tMath::tAABB<float, 2>* box) const;
    int getBox(AnimBox* box, unsigned animation, unsigned key, bool mirrored, int boxIndex) const;
    int getCurrentLocalBoxNoAlign(AnimBox* box, int boxIndex) const;
    int getCurrentBoxNoAlign(AnimBox* box, int boxIndex, bool refresh);
    int getCurrentCollisionBoxNoAlign(AnimBox* box, int boxIndex) const;
    int getCurrentLocalCollisionBox(AnimBox* box);
    int getCurrentCollisionBox(AnimBox* box);

    AnimatedSpriteData* m_pData;
    int m_iHandle;
    AnimationController* m_pController;
    AnimOutput m_Output;
    AnimBox m_LastAlignedBox;
    bool m_bMirrored;
    eDirection m_eDirection;
    eDirection m_eDefaultDirection;
    uint32_t m_uiAlignFlags;
    AnimBox m_BoxDelta;
    AnimBox m_StartBox;
    float m_fX, m_fY, m_fZ;
    float m_fZRatioX, m_fZRatioY;
    bool m_bZRatio;
    bool m_bVisible;

private:
    bool attach(int handle);
    void localBox(const KeyFrame& key, bool mirrored, int boxIndex, AnimBox* box) const;
    void alignCollisionBox(AnimBox* box);
    float depthX() const { return m_bZRatio ? m_fZ * m_fZRatioX : 0.0f; }
    float depthY() const { return m_bZRatio ? m_fZ * m_fZRatioY : 0.0f; }
};

}  // namespace anim2d
