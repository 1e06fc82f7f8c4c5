// The scenery of a world game: six tile layers read from a ".wmp" file, each
// drawn at its own depth with its own view rectangle that follows the camera
// with a parallax rate, may scroll by itself and repeat endlessly, over tile
// textures that may scroll or run frame animations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "GE2D/Map/XCompressedMap.h"
#include "GEBase/Math/tAABB.h"

class GLTexture;
class XMapData;
class XRenderAbleController;

enum MapLayer { MapLayer_0 = 0, MapLayer_1, MapLayer_2, MapLayer_3, MapLayer_4, MapLayer_5, MapLayer_Count };

// One texture slot of a map: its texture and its animation.
struct GLTextureEx {
    enum : uint8_t { kNoAnimation = 0x01, kScrollU = 0x02, kScrollV = 0x04, kFrames = 0x08 };

    GLTexture* texture = nullptr;
    float scrollRate = 0.2f;     // texture sizes per second
    float frameDuration = 0.2f;  // seconds
    float frameClock = 0;
    float scrollClock = 0;
    uint8_t animFlags = kNoAnimation;
    uint8_t frameCount = 1;
    int currentFrame = 0;  // the slot whose texture is drawn
    float scrollOffset = 0;
};

class XMap {
public:
    typedef tMath::tAABB<float, 2> Rect;
    typedef tMath::tVector<float, 2> Vec2;

    XMap();
    ~XMap();
    XMap(const XMap&) = delete;
    XMap& operator=(const XMap&) = delete;

    // Loads the map file and its textures; false when the map file did not
    // load (a map needs its layer 2).
    bool loadMapFile(const char* path);
    // Loads the texture list of the texture folder (or of its numbered
    // sub-folder) into the slots; true when at least one texture loaded.
    bool loadSourceRes(const char* mapName);
    bool loadSourceRes(int number);
    void releaseSourceRes();
    void releaseMap();

    void update(float dt);
    // The camera rectangle of this frame: every layer follows it.
    void updateViewFrustum(const Rect& view);
    void setViewFrustum(const Rect& view);
    bool setLayerSpeed(MapLayer layer, const Vec2& rate);
    bool setAutoScroll(MapLayer layer, const Vec2& speed);
    // Adds the existing layers, 0 to 5, to the render list.
    void getRenderAble(XRenderAbleController& list);
    // The layers draw themselves.
    void render() {}
    void renderMapTile(float x, float y, unsigned slot, unsigned cell, bool flipX, bool flipY);

    XMapData* getLayer(int n) const { return n >= 0 && n < MapLayer_Count ? layerData[n] : nullptr; }

    std::vector<GLTextureEx> slots;
    CompressedMap::XCompressedMap map;
    XMapData* layerData[MapLayer_Count];
    Rect lastView;
    Rect view;
    unsigned mapWidth;
    unsigned mapHeight;
    int viewState;
    // Changes whenever the slots' textures or their current frames change,
    // so that the layers build their tile lists again.
    unsigned textureState = 0;

    // The folder of the tile textures and their list.
    static char sTexturePath[256];
    // The screen projection the layers draw with.
    static float sProjectMatrix[16];

private:
    bool loadTextures(const std::string& folder, bool keepEveryName);
    void deleteLayers();
};

// Cell i of a 16 x 16 atlas in 1/4096 of the texture: left, top, right,
// bottom; filled by loadMapFile for other modules.
extern int32_t gTileTexPosition[256][4];
