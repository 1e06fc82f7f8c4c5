/*
 * Loads a tile map and keeps its texture slots and layer objects working together from frame to
 * frame. A load runs in a fixed order: old layers go, then old textures and records, then the file
 * is read, the slots are filled, animation records are applied to them, and the layers bind to the
 * records. After that, update advances scrolling, updateViewFrustum moves the layers with the
 * camera, and getRenderAble passes them on to be drawn. The shared signal is textureState: layers
 * compare it with the value their tile lists were built for and rebuild on a difference.
 */
#include "GE2D/Map/XMap.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "BaseFramework/AppGameManager.h"
#include "GE2D/BaseObject/XRenderAbleController.h"
#include "GE2D/Map/XMapData.h"
#include "GEBase/File.h"
#include "GEBase/trace.h"
#include "GERender/GLTexture.h"
#include "GERender/GLTextureManager.h"

char XMap::sTexturePath[256] = "Data/MapTextures";
float XMap::sProjectMatrix[16] = {};
int32_t gTileTexPosition[256][4] = {};

namespace {

const uint32_t kTextureListMagic = 0x4D544E4C;  // "LNTM"
// Slot 0 is reserved, so 100 names fill slots 1 to 100, the highest that mapSlotTexture accepts.
const unsigned kMaxTextureNames = 100;
const unsigned kMaxTextureNameLength = 75;
const unsigned kExtensionLength = 4;
// Map textures are sampled without filtering, clamped at their edges.
const GLTexture::TextureParam kMapTextureParam = {0x2600, 0, 0x812F};

// Puts the texture manager's creation settings back when it goes, on every
// path out of a texture load.
class TextureParamScope {
public:
    TextureParamScope() : mManager(gxGetTextureManager()), mSaved(mManager->m_DefaultParam)
    {
        mManager->m_DefaultParam = kMapTextureParam;
    }
    ~TextureParamScope() { mManager->m_DefaultParam = mSaved; }
    TextureParamScope(const TextureParamScope&) = delete;
    TextureParamScope& operator=(const TextureParamScope&) = delete;

private:
    // Must stay declared before mSaved: members are initialised in declaration order, and mSaved
    // is read through this pointer.
    GLTextureManager* mManager;
    GLTexture::TextureParam mSaved;
};

// A name of the list stays inside the texture folder.
bool safeTextureName(const std::string& name)
{
    return name.find('\\') == std::string::npos && !File::climbsOutOfFolder(name);
}

// Reads the names of a texture list; false, with the traces of the list's
// format, when it cannot be used.
bool readTextureList(const std::string& path, std::vector<std::string>& names)
{
    File list;
    if (path.size() >= PATH_MAX || !list.open(path.c_str(), "rb")) {
        trace(__FILE__, __LINE__, false, false, false, "No texture name list file found!\n");
        return false;
    }
    if (list.readUInt() != kTextureListMagic) {
        trace(__FILE__, __LINE__, false, false, false, "No texture name list file is invalid!\n");
        return false;
    }
    const unsigned count = list.readUInt();
    if (count > kMaxTextureNames) {
        TRACE_ALWAYS("Texture list %s: %u names, at most %u are taken", path.c_str(), count, kMaxTextureNames);
        return false;
    }
    for (unsigned i = 0; i < count; ++i) {
        const unsigned length = list.readUInt();
        if (length > kMaxTextureNameLength) {
            TRACE_ALWAYS("Texture list %s: name %u of %u characters, at most %u are taken", path.c_str(), i, length,
                         kMaxTextureNameLength);
            return false;
        }
        char name[kMaxTextureNameLength + 1];
        // The stored length leaves out one trailing byte, so a name of length 12 takes 13 bytes.
        // Reading that byte too keeps the next length aligned.
        if (list.read(name, 1, length + 1) != length + 1) {
            TRACE_ALWAYS("Texture list %s: ends inside name %u", path.c_str(), i);
            return false;
        }
        // Cuts the extension, since loadTextures adds its own: "wall01.tga" has length 10 and
        // keeps 6, "wall01". A name of four characters or fewer becomes empty instead of wrapping
        // the unsigned subtraction, and still takes its place in the list.
        const size_t kept = length > kExtensionLength ? length - kExtensionLength : 0;
        names.push_back(std::string(name, strnlen(name, kept)));
    }
    return true;
}

// Cell 18 is column 2, row 1, which gives 512, 256, 768, 512.
void fillTileTexPosition()
{
    for (int i = 0; i < 256; ++i) {
        gTileTexPosition[i][0] = 256 * (i % 16);
        gTileTexPosition[i][1] = 256 * (i / 16);
        gTileTexPosition[i][2] = gTileTexPosition[i][0] + 256;
        gTileTexPosition[i][3] = gTileTexPosition[i][1] + 256;
    }
}

// Not a number fails both comparisons, so it does not count as zero.
bool isZero(float v) { return v < 0.000001f && v > -0.000001f; }

}  // namespace

XMap::XMap()
    : layerData(), lastView(Vec2(0, 0), Vec2(0, 0)), view(Vec2(0, 0), Vec2(0, 0)), mapWidth(0), mapHeight(0),
      viewState(0)
{
    // Screen pixels from the top left; depth scaled by 0.001.
    const float width = GScreenWidth > 0 ? float(GScreenWidth) : 480.0f;
    const float height = GScreenHeight > 0 ? float(GScreenHeight) : 272.0f;
    // Stored column by column, with the translation in the last four values. On a 480 x 272
    // screen, pixel (0, 0) goes to (-1, 1), (240, 136) to (0, 0) and (480, 272) to (1, -1). The
    // matrix is static, so constructing a map sets it for every map, from the screen size at that
    // moment.
    const float matrix[16] = {2.0f / width, 0, 0, 0, 0, -2.0f / height, 0, 0, 0, 0, -0.001f, 0, -1, 1, 0, 1};
    std::memcpy(sProjectMatrix, matrix, sizeof matrix);
}

XMap::~XMap() { releaseMap(); }

void XMap::deleteLayers()
{
    // Taken by reference so that the array entry itself becomes null, which getLayer and the
    // per-layer loops test for.
    for (XMapData*& layer : layerData) {
        delete layer;
        layer = nullptr;
    }
}

void XMap::releaseSourceRes()
{
    GLTextureManager* manager = gxGetTextureManager();
    for (GLTextureEx& slot : slots) {
        if (slot.texture)
            manager->ReleaseTexture(slot.texture);
        slot.texture = nullptr;
    }
    slots.clear();
    // Cached tile lists hold raw texture pointers; the new value makes the layers rebuild them
    // before drawing again.
    ++textureState;
}

void XMap::releaseMap()
{
    // Layers point into the records of map, so they go before it is cleared.
    deleteLayers();
    releaseSourceRes();
    map.clear();
    mapWidth = 0;
    mapHeight = 0;
}

bool XMap::loadTextures(const std::string& folder, bool keepEveryName)
{
    TextureParamScope settings;
    releaseSourceRes();
    // Slot 0 stands for "no tile", so the first name of the list lands in slot 1.
    slots.push_back(GLTextureEx());

    std::vector<std::string> names;
    // On failure the names read so far are dropped and slot 0 is the only slot left.
    if (!readTextureList(folder + "/MapTextureNameList.mtext", names))
        return false;
    GLTextureManager* manager = gxGetTextureManager();
    bool loaded = false;
    for (const std::string& name : names) {
        GLTexture* texture = nullptr;
        if (safeTextureName(name)) {
            const std::string base = folder + "/" + name;
            texture = manager->LoadTexture((base + ".udi").c_str(), nullptr, nullptr, false);
            if (!texture)
                texture = manager->LoadTexture((base + ".tga").c_str(), nullptr, nullptr, false);
        } else {
            TRACE_ALWAYS("Texture name %s leaves the texture folder; its slot stays empty", name.c_str());
        }
        // This is all that keepEveryName decides: when set, a texture whose ID is 0 is given back
        // and its slot stays empty; otherwise it is kept and counts as loaded.
        if (texture && keepEveryName && texture->GetID() == 0) {
            manager->ReleaseTexture(texture);
            texture = nullptr;
        }
        // Every name keeps its slot, loaded or not, so that the tiles and
        // animation records of later names find their textures.
        GLTextureEx slot;
        slot.texture = texture;
        // The size before the push is this slot's own index, so a slot without frame animation
        // draws its own texture. The third name gets slot 3 and frame 3.
        slot.currentFrame = int(slots.size());
        slots.push_back(slot);
        loaded = loaded || texture;
    }
    ++textureState;
    return loaded;
}

// The map name is not used: every map loaded this way shares the one texture folder.
bool XMap::loadSourceRes(const char*) { return loadTextures(sTexturePath, false); }

bool XMap::loadSourceRes(int number)
{
    char sub[16];
    // Pads to two digits: 3 gives "/03", 123 gives "/123".
    snprintf(sub, sizeof sub, "/%02d", number);
    return loadTextures(std::string(sTexturePath) + sub, true);
}

bool XMap::loadMapFile(const char* path)
{
    fillTileTexPosition();
    deleteLayers();
    releaseSourceRes();
    map.clear();
    mapWidth = 0;
    mapHeight = 0;

    map.load(path);
    // Layer 2 serves as the test of success. The previous map is already gone by now, so a failed
    // load leaves the map empty.
    if (!map.getLayer(MapLayer_2)) {
        map.clear();
        return false;
    }
    // Reduces the path to its bare name: "maps/town.wmp" becomes "town".
    std::string name = path;
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos)
        name.erase(dot);
    // A texture failure is only traced. The map still loads, and tiles whose slot has no texture
    // are not drawn.
    if (!loadSourceRes(name.c_str()))
        trace(__FILE__, __LINE__, false, false, false, "Load map texture failed!\n");

    // Records address slots by index, so they can only be applied once the texture list has
    // rebuilt the slots. A frame count of 0 leaves a slot on its own texture, because
    // XBackgroundMapData::update skips a total duration of 0.
    for (unsigned i = 0; i < map.animationCount; ++i) {
        const CompressedMap::TextureAnimation& record = map.animations[i];
        if (record.slot >= slots.size()) {
            TRACE_ALWAYS("Map %s: animation record for slot %u of %zu ignored", path, record.slot, slots.size());
            continue;
        }
        GLTextureEx& slot = slots[record.slot];
        slot.animFlags = uint8_t(record.flags);
        slot.frameCount = uint8_t(record.frames);
        slot.scrollRate = record.scrollRate;
        slot.frameDuration = record.frameDuration;
    }
    ++textureState;
    delete[] map.animations;
    map.animations = nullptr;
    map.animationCount = 0;

    // A layer the file does not have (or has in the other arrangement) is
    // absent: nothing draws, steps or scrolls it.
    for (int n = 0; n < MapLayer_Count; ++n) {
        // Layer 0 is read row by row, the others through a block table; bindMapData refuses a
        // record of the other arrangement.
        XMapData* layer = n == 0 ? new XBackgroundMapData(this) : new XMapData(this);
        if (!layer->bindMapData(MapLayer(n))) {
            delete layer;
            continue;
        }
        layerData[n] = layer;
        const CompressedMap::XCompressedMapData* record = layer->record();
        mapWidth = std::max<unsigned>(mapWidth, record->width);
        mapHeight = std::max<unsigned>(mapHeight, record->height);
    }
    // Makes the next updateViewFrustum place the layers at the camera instead of moving them from
    // the previous map's view.
    viewState = 0;
    return true;
}

void XMap::update(float dt)
{
    // Layer 0 also advances the frame and scroll clocks of the shared slots, so without it no
    // texture animation runs.
    for (XMapData* layer : layerData)
        if (layer)
            layer->update(dt);
}

void XMap::setViewFrustum(const Rect& rect)
{
    // Both rectangles are set alike, so the next camera step is measured from here.
    lastView = rect;
    view = rect;
    for (XMapData* layer : layerData)
        if (layer)
            layer->frustum = rect;
}

void XMap::updateViewFrustum(const Rect& rect)
{
    if (viewState == 0) {
        setViewFrustum(rect);
        viewState = 1;
        return;
    }
    // A stopped map (any other state) no longer follows the camera.
    if (viewState != 1)
        return;
    lastView = view;
    view = rect;
    // Only the minimum corner is followed: a change of the view's size does not reach layers moved
    // by steps. A camera going from x 100 to 110 moves a layer of speed 0.5 by 5.
    const float dx = view.min.x - lastView.min.x;
    const float dy = view.min.y - lastView.min.y;
    for (XMapData* layer : layerData) {
        if (!layer)
            continue;
        // A layer that repeats keeps its own, wrapped rectangle: it takes the
        // camera's step, not its view.
        const bool wraps = layer->wrapX || layer->wrapY;
        if (layer->parallaxOn)
            layer->moveBy(double(dx) * layer->speed.x, double(dy) * layer->speed.y);
        else if (wraps)
            layer->moveBy(dx, dy);
        else
            layer->frustum = view;
        if (wraps)
            layer->wrapFrustum();
    }
}

bool XMap::setLayerSpeed(MapLayer n, const Vec2& rate)
{
    XMapData* layer = getLayer(n);
    if (!layer)
        return false;
    // At a rate of 1 on both axes, a layer that does not repeat takes the camera rectangle as it
    // is on the next update.
    layer->parallaxOn = !(rate.x == 1.0f && rate.y == 1.0f);
    layer->speed = rate;
    return true;
}

bool XMap::setAutoScroll(MapLayer n, const Vec2& speed)
{
    XMapData* layer = getLayer(n);
    if (!layer)
        return false;
    const bool zeroX = isZero(speed.x);
    const bool zeroY = isZero(speed.y);
    // Only zero on both axes ends the repeating; with one axis at zero, that axis keeps the wrap
    // flag it had.
    if (zeroX && zeroY) {
        layer->wrapX = layer->wrapY = false;
        layer->autoScroll = Vec2(0, 0);
        return true;
    }
    if (!zeroX)
        layer->wrapX = true;
    if (!zeroY)
        layer->wrapY = true;
    layer->autoScroll = speed;
    return true;
}

// The layers stay owned by this map, which deletes them on the next load or release.
void XMap::getRenderAble(XRenderAbleController& list)
{
    for (XMapData* layer : layerData)
        if (layer)
            list.add(layer);
}

// Adds one quad to the Render2D batch without beginning or ending it; a tile that cannot be drawn
// is skipped silently.
void XMap::renderMapTile(float x, float y, unsigned slot, unsigned cell, bool flipX, bool flipY)
{
    GLTexture* texture = mapSlotTexture(slots, slot);
    if (!texture || cell > 255)
        return;
    // The size is known only once the texture is resident, so this comes before the size is read.
    if (!texture->IsResident())
        texture->Prefetch();
    const unsigned width = texture->GetWidth(), height = texture->GetHeight();
    // Sides of at least 16 also keep columns above zero for the divisions below.
    if (!isMapTextureSide(width) || !isMapTextureSide(height))
        return;
    // In a 128 x 64 texture there are 8 columns, so cell 10 is column 2, row 1: u runs from 0.25
    // to 0.375 and v from 0.25 to 0.5.
    const unsigned columns = width / 16;
    float uLeft = 16.0f * float(cell % columns) / float(width);
    float vTop = 16.0f * float(cell / columns) / float(height);
    float uRight = uLeft + 16.0f / float(width);
    float vBottom = vTop + 16.0f / float(height);
    if (flipX)
        std::swap(uLeft, uRight);
    if (flipY)
        std::swap(vTop, vBottom);
    // The texture is the current frame's, but the animation flags and scroll offset come from the
    // tile's own slot.
    appendMapTileQuad(texture, slots[slot], x, y, uLeft, vTop, uRight, vBottom);
}
