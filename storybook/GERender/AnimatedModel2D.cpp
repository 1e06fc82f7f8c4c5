/*
 * Plays and draws one instance of sprite data that is shared through a reference-counting manager.
 * Loading takes a reference and builds a controller for the data's animation set; starting an
 * animation hands that controller a new track. Each update advances the controller and copies its
 * output into m_Output, the frame that the box queries and, by default, drawing work from. Boxes
 * begin in local coordinates, may be aligned against earlier ones, and are then moved to the
 * model's position. The depth offset affects drawing and the render rectangle but not the
 * collision boxes.
 */
#include "GERender/AnimatedModel2D.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "GERender/GLTexture.h"
#include "GERender/Render2D.h"

namespace anim2d {

namespace {

// Stands for "nothing playing". The track keeps its animation index in one byte, and render takes
// the same value as a request for the current frame.
const unsigned kNoAnimation = 255;
// Format-2 pages keep a one-pixel border around each cell.
const int kBorderedPitch = 18;

AnimatedSpriteDataManager& manager() { return AnimatedSpriteDataManager::instance(); }

// Moves a local box by (x, y); its origin stays.
void moveBox(AnimBox* box, float x, float y)
{
    box->left += x;
    box->right += x;
    box->top += y;
    box->bottom += y;
}

}  // namespace

AnimatedModel2D::AnimatedModel2D()
    : m_pData(nullptr), m_iHandle(0), m_pController(nullptr), m_bMirrored(false), m_eDirection(eDIR_Right),
      m_eDefaultDirection(eDIR_Right), m_uiAlignFlags(0), m_fX(0), m_fY(0), m_fZ(0), m_fZRatioX(0), m_fZRatioY(0),
      m_bZRatio(false), m_bVisible(true)
{
}

AnimatedModel2D::~AnimatedModel2D() { release(); }

// Gives back the one reference held through the handle, where 0 means none, and deletes the
// controller, which this model owns. The sprite data belongs to the manager, so its pointer is
// only cleared. A second call does nothing more.
void AnimatedModel2D::release()
{
    if (m_iHandle)
        manager().del(m_iHandle);
    m_iHandle = 0;
    m_pData = nullptr;
    delete m_pController;
    m_pController = nullptr;
}

// The caller must already have taken the reference on the handle and released the old controller.
// This step only records the handle, so that release can return that reference.
bool AnimatedModel2D::attach(int handle)
{
    m_pData = manager().getData(handle);
    if (!m_pData)
        return false;
    m_iHandle = handle;
    m_pController = AnimationController::CreateAnimationController(m_pData->m_pAnimationSet);
    m_Output = AnimOutput();
    return true;
}

int AnimatedModel2D::load(const char* name)
{
    release();
    if (!name)
        return 0;
    const int handle = manager().add(name);
    return handle && attach(handle) ? 1 : 0;
}

int AnimatedModel2D::loadFromID(int handle)
{
    release();
    if (!manager().addRefByHandle(handle))
        return 0;
    return attach(handle) ? 1 : 0;
}

// Copies placement, direction and alignment state, takes a reference of its own and starts
// animation 0 from the beginning. The other model's playing animation, time, visibility and
// handlers are not carried over. It returns 1 even when the other model has nothing loaded.
int AnimatedModel2D::loadFrom(const AnimatedModel2D& other)
{
    if (&other == this)
        return 1;
    release();
    m_fX = other.m_fX;
    m_fY = other.m_fY;
    m_fZ = other.m_fZ;
    m_fZRatioX = other.m_fZRatioX;
    m_fZRatioY = other.m_fZRatioY;
    m_bZRatio = other.m_bZRatio;
    m_eDirection = other.m_eDirection;
    m_eDefaultDirection = other.m_eDefaultDirection;
    m_bMirrored = other.m_bMirrored;
    m_uiAlignFlags = other.m_uiAlignFlags;
    m_LastAlignedBox = other.m_LastAlignedBox;
    m_BoxDelta = other.m_BoxDelta;
    m_StartBox = other.m_StartBox;
    if (other.m_iHandle && manager().addRefByHandle(other.m_iHandle))
        attach(other.m_iHandle);
    startAnimation(0, false, false);
    return 1;
}

int AnimatedModel2D::startAnimation(unsigned index, bool force, bool keepTime)
{
    if (!m_pController)
        return 0;
    AnimationController& controller = *m_pController;
    const unsigned playing = getCurrentAnimationID();
    // Asking again for the running animation changes nothing, so callers may repeat the request
    // every frame. Once playback has stopped, the current index reads 255 and the same animation
    // can start without force.
    if (index == playing && !force)
        return 0;
    const AnimationSet* set = m_pData->m_pAnimationSet;
    if (index >= set->animations.size())
        return 0;
    // Read now because the new track replaces the old one below. With keepTime the new animation
    // carries on from the same moment.
    const float start = keepTime ? controller.m_Track.time : 0.0f;
    if (index != playing)
        controller.Stop();
    // A started animation reports its first key again.
    controller.m_Output.lastKey = 255;
    // Both copies are reset because update overwrites this one with the controller's. Until then
    // valid stays 0, so the box queries report no valid frame.
    m_Output.lastKey = 255;
    m_Output.valid = 0;
    m_Output.keyChanged = 0;
    AnimBox box;
    // m_Output still holds the outgoing frame's boxes and offsets, so this measures the box shown
    // before the change. A box with no extent in either direction is ignored and the former start
    // box stays.
    getCurrentLocalBoxNoAlign(&box, KBI_Collision);
    if (box.right - box.left >= FLT_EPSILON || box.bottom - box.top >= FLT_EPSILON)
        m_StartBox = box;
    const AnimationData& animation = set->animations[index];
    AnimationTrack track;
    track.speed = 1.0f;
    track.time = start;
    track.length = animation.length;
    track.playMode = uint8_t(animation.playMode);
    track.animation = uint8_t(index);
    track.playing = 1;
    controller.SetTrackDesc(track);
    if (force && !keepTime)
        controller.m_Track.time = 0.0f;
    controller.m_iState = AnimationController::kRunning;
    return 1;
}

int AnimatedModel2D::startAnimationByName(const char* name)
{
    if (!m_pData)
        return 0;
    return startAnimation(m_pData->m_pAnimationSet->GetAnimIndexByName(name), false, false);
}

// The output must be copied before the box is measured, or the delta would describe the previous
// frame. With a start top of -40 and a current top of -50, the delta and the result are 10.
float AnimatedModel2D::update(float dt)
{
    if (!m_pController)
        return 0.0f;
    m_pController->AdvanceTime(dt);
    m_Output = m_pController->m_Output;
    AnimBox box;
    getCurrentLocalBoxNoAlign(&box, KBI_Collision);
    m_BoxDelta.left = m_StartBox.left - box.left;
    m_BoxDelta.top = m_StartBox.top - box.top;
    m_BoxDelta.right = m_StartBox.right - box.right;
    m_BoxDelta.bottom = m_StartBox.bottom - box.bottom;
    return m_BoxDelta.top;
}

// m_Output is left alone, so render goes on drawing the last frame.
int AnimatedModel2D::stop()
{
    if (!m_pController)
        return 0;
    m_pController->Stop();
    return 1;
}

int AnimatedModel2D::reset(bool rewind)
{
    if (!m_pController)
        return 0;
    m_StartBox = m_BoxDelta = m_LastAlignedBox = AnimBox();
    m_uiAlignFlags = 0;
    m_Output.valid = 0;
    if (rewind)
        m_pController->ResetTime();
    return 1;
}

bool AnimatedModel2D::isPlaying() const
{
    return m_pController && m_pController->m_iState == AnimationController::kRunning;
}

unsigned AnimatedModel2D::getCurrentAnimationID() const
{
    return isPlaying() ? m_pController->m_Track.animation : kNoAnimation;
}

bool AnimatedModel2D::isAnimationExists(unsigned index) const
{
    return m_pData && index < m_pData->m_pAnimationSet->animations.size();
}

float AnimatedModel2D::getActionTime(unsigned index) const
{
    return isAnimationExists(index) ? m_pData->m_pAnimationSet->animations[index].length : 0.0f;
}

// Mirroring is relative to the direction the images face by default. A later change of
// m_eDefaultDirection takes effect only at the next call.
void AnimatedModel2D::changeDirection(eDirection direction)
{
    m_eDirection = direction;
    m_bMirrored = direction != m_eDefaultDirection;
}

// Sets how far depth shifts the image: with m_fZ at 100 and a y ratio of -0.5 it is drawn 50
// pixels higher. Two ratios near zero switch the shift off.
void AnimatedModel2D::setZOffsetRatio(float x, float y)
{
    m_fZRatioX = x;
    m_fZRatioY = y;
    m_bZRatio = !(std::fabs(x) < FLT_EPSILON && std::fabs(y) < FLT_EPSILON);
}

// The handler is kept in the controller, so it can be set only after a load and must be set again
// after each new load.
void AnimatedModel2D::setAnimationPlaybackEventHandler(AnimationPlaybackEventHandler* handler)
{
    if (m_pController)
        m_pController->m_pEventHandler = handler;
}

void AnimatedModel2D::setAnimationSFXHandler(AnimationSFXHandler* handler)
{
    if (m_pController)
        m_pController->m_pSFXHandler = handler;
}

bool AnimatedModel2D::layerExistNow(int layer) const
{
    if (!m_pData)
        return false;
    const SpriteInfo* sprite = m_pData->GetSpriteInfo(layer, m_Output.sprite);
    return sprite && !sprite->cells.empty();
}

void AnimatedModel2D::localBox(const KeyFrame& key, bool mirrored, int boxIndex, AnimBox* box) const
{
    const AnimBoxData empty;
    const AnimBoxData& data = m_pData && boxIndex >= 0 && boxIndex < KBI_Count
                                  ? m_pData->m_pAnimationSet->GetBoxData(key.boxes[boxIndex])
                                  : empty;
    box->left = float(data.left + key.offsetX);
    box->right = float(data.right + key.offsetX);
    box->top = float(data.top + key.offsetY);
    box->bottom = float(data.bottom + key.offsetY);
    // Mirroring negates the edges and swaps them so that left stays below right. A box from -10 to
    // 20 with offset 5 runs from -5 to 25, and mirrored from -25 to 5.
    if (mirrored) {
        box->left = -float(data.right + key.offsetX);
        box->right = -float(data.left + key.offsetX);
    }
    // This is the model's own point measured from the box's top left corner; moveBox leaves it as
    // it is.
    box->originX = -box->left;
    box->originY = -box->top;
}

// Works for any key frame, playing or not, and takes the mirroring from the caller instead of from
// the model. If the frame does not exist, it returns 0 and leaves the box untouched.
int AnimatedModel2D::getBox(AnimBox* box, unsigned animation, unsigned key, bool mirrored, int boxIndex) const
{
    const KeyFrame* frame = m_pController ? m_pController->GetKeyFrame(animation, key) : nullptr;
    if (!frame)
        return 0;
    localBox(*frame, mirrored, boxIndex, box);
    moveBox(box, m_fX, m_fY);
    return 1;
}

// The box is filled in even when the result is 0, so callers must check the result before they
// rely on it.
int AnimatedModel2D::getCurrentLocalBoxNoAlign(AnimBox* box, int boxIndex) const
{
    localBox(m_Output, m_bMirrored, boxIndex, box);
    return m_Output.valid;
}

int AnimatedModel2D::getCurrentBoxNoAlign(AnimBox* box, int boxIndex, bool refresh)
{
    if (refresh && m_pController)
        m_Output = m_pController->m_Output;
    getCurrentLocalBoxNoAlign(box, boxIndex);
    moveBox(box, m_fX, m_fY);
    return m_Output.valid;
}

int AnimatedModel2D::getCurrentCollisionBoxNoAlign(AnimBox* box, int boxIndex) const
{
    getCurrentLocalBoxNoAlign(box, boxIndex);
    moveBox(box, m_fX, m_fY);
    box->originX = box->originY = 0;
    return m_Output.valid;
}

// Works in local coordinates and remembers its result, so every call influences the next one.
// After a reset the remembered box is all zeros, and a keep flag would pin its edge to 0.
void AnimatedModel2D::alignCollisionBox(AnimBox* box)
{
    const AnimBox& previous = m_LastAlignedBox;
    // Keeping the left edge moves the box and preserves its width: -5 to 25 with a previous left
    // of 0 becomes 0 to 30. The other keep flags replace a single edge and so change the size.
    if (m_uiAlignFlags & ABA_KEEP_LEFT) {
        const float width = box->right - box->left;
        box->left = previous.left;
        box->right = previous.left + width;
    }
    if (m_uiAlignFlags & ABA_KEEP_TOP)
        box->top = previous.top;
    if (m_uiAlignFlags & ABA_KEEP_RIGHT)
        box->right = previous.right;
    if (m_uiAlignFlags & ABA_KEEP_BOTTOM)
        box->bottom = previous.bottom;
    if (m_uiAlignFlags & ABA_SHIFT_X) {
        // The mean of the two edge deltas is the distance between the box centres. For a start box
        // from -10 to 10 and a current one from -14 to 2, the deltas 4 and 8 give 6, and the box
        // becomes -8 to 8, centred as at the start.
        const float shift = (m_BoxDelta.left + m_BoxDelta.right) / 2;
        box->left += shift;
        box->right += shift;
    }
    if (m_uiAlignFlags & ABA_SHIFT_Y) {
        const float shift = (m_BoxDelta.top + m_BoxDelta.bottom) / 2;
        box->top += shift;
        box->bottom += shift;
    }
    m_LastAlignedBox = *box;
}

int AnimatedModel2D::getCurrentLocalCollisionBox(AnimBox* box)
{
    getCurrentLocalBoxNoAlign(box, KBI_Collision);
    alignCollisionBox(box);
    return m_Output.valid;
}

// Alignment comes before the move, so the remembered box stays local and does not hold the model
// back when it walks.
int AnimatedModel2D::getCurrentCollisionBox(AnimBox* box)
{
    getCurrentLocalCollisionBox(box);
    moveBox(box, m_fX, m_fY);
    return m_Output.valid;
}

int AnimatedModel2D::getCurrentRenderRect(AnimBox* box) const
{
    const SpriteInfo* sprite = m_pData ? m_pData->GetSpriteInfo(0, m_Output.sprite) : nullptr;
    if (!sprite || sprite->cells.empty())
        return 0;
    const int x = int(m_fX + depthX()), y = int(m_fY + depthY());
    const int w = sprite->width, h = sprite->height;
    // Covers only the columns and rows in use. With 16-pixel cells, width 64, columns 0 to 2, x
    // 100 and no offset, the rectangle runs from 68 to 116, and mirrored from 84 to 132.
    int left;
    if (m_bMirrored)
        left = x - m_Output.offsetX + w / 2 - kCellSize - kCellSize * sprite->maxColumn;
    else
        left = x + m_Output.offsetX + kCellSize * sprite->minColumn - w / 2;
    const int top = y + m_Output.offsetY + kCellSize * sprite->minRow - h / 2;
    box->left = float(left);
    box->right = float(left + kCellSize * (sprite->maxColumn - sprite->minColumn + 1));
    box->top = float(top);
    box->bottom = float(top + kCellSize * (sprite->maxRow - sprite->minRow + 1));
    box->originX = box->originY = 0;
    return 1;
}

int AnimatedModel2D::getCurrentRenderRect(tMath::tAABB<float, 2>* box) const
{
    AnimBox rect;
    if (!getCurrentRenderRect(&rect))
        return 0;
    box->min = tMath::tVector<float, 2>(rect.left, rect.top);
    box->max = tMath::tVector<float, 2>(rect.right, rect.bottom);
    return 1;
}

bool AnimatedModel2D::render(int layer, unsigned animation, int key)
{
    if (!m_bVisible)
        return false;
    if (!m_pController || !m_pData)
        return true;
    const KeyFrame* frame = &m_Output;
    // Both an animation and a key are needed to pick a stored frame; with just one of them the
    // current frame is drawn.
    if (animation != kNoAnimation && key != -1) {
        frame = m_pController->GetKeyFrame(animation, unsigned(key));
        if (!frame)
            return true;
    }
    const SpriteInfo* sprite = m_pData->GetSpriteInfo(layer, frame->sprite);
    if (!sprite)
        return true;
    float x = m_bMirrored ? m_fX - frame->offsetX : m_fX + frame->offsetX;
    float y = m_fY + frame->offsetY;
    x += depthX();
    y += depthY();
    const bool bordered = m_pData->m_Headers[layer].cellFormat == 2;
    // On bordered pages cell column 3 starts at 3 * 18 + 1 = 55 pixels, on plain ones at 3 * 16 =
    // 48. The drawn part is one cell wide either way.
    const int pitch = bordered ? kBorderedPitch : kCellSize;
    const int border = bordered ? 1 : 0;
    const int16_t halfWidth = int16_t(sprite->width / 2), halfHeight = int16_t(sprite->height / 2);
    Render2D& batch = Render2D::instance();
    batch.begin(Render2D::kModePosition | Render2D::kModeTexCoord);
    GLTexture* texture = nullptr;
    for (uint32_t cell : sprite->cells) {
        // A cell whose page has no texture uses the one found for an earlier cell; cells before
        // the first texture are passed over.
        if (GLTexture* page = m_pData->GetLayerTexture(layer, int(Cell::page(cell))))
            texture = page;
        if (!texture)
            continue;
        const float noOffset = 0.0f;
        batch.swapTexture(texture, 1, noOffset);
        texture->Prefetch();
        const float tw = float(texture->GetWidth() ? texture->GetWidth() : 1);
        const float th = float(texture->GetHeight() ? texture->GetHeight() : 1);
        float u0 = float(int(Cell::pageColumn(cell)) * pitch + border) / tw;
        float u1 = u0 + float(kCellSize) / tw;
        const float v0 = float(int(Cell::pageRow(cell)) * pitch + border) / th;
        const float v1 = v0 + float(kCellSize) / th;
        const int16_t column = int16_t(kCellSize * int(Cell::column(cell)));
        int16_t sx;
        // Mirroring needs two steps: columns are placed from the right edge, and u is swapped to
        // flip the picture inside each cell. At x 100 and width 64, column 0 lands at 116 instead
        // of 68.
        if (m_bMirrored) {
            sx = int16_t(halfWidth - kCellSize + int16_t(x) - column);
            std::swap(u0, u1);
        } else {
            sx = int16_t(column + int16_t(x) - halfWidth);
        }
        const int16_t sy = int16_t(int16_t(y) + kCellSize * int(Cell::row(cell)) - halfHeight);
        // Corners run top left, bottom left, bottom right, top right; the texture coordinates
        // below must keep the same order.
        const float qx[4] = {float(sx), float(sx), float(sx + kCellSize), float(sx + kCellSize)};
        const float qy[4] = {float(sy), float(sy + kCellSize), float(sy + kCellSize), float(sy)};
        const float qu[4] = {u0, u0, u1, u1};
        const float qv[4] = {v0, v1, v1, v0};
        batch.reserveQuads(1);
        for (int i = 0; i < 4; ++i) {
            batch.vertex2(qx[i], qy[i]);
            batch.tex2(qu[i], qv[i]);
        }
    }
    batch.end();
    return true;
}

}  // namespace anim2d
