// Sprite animation data: each sprite is a folder under the sprite root with an
// ".anim" file (animations, key frames, collision boxes) and up to ten image
// layers (".tal" files cutting frame images into 16 x 16 cells on texture
// pages). The manager numbers the sprites of the list file and shares each
// sprite's data by reference count.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "GEBase/Manager.h"
#include "GEBase/Singleton.h"

class GLTexture;

namespace anim2d {

const int kLayerCount = 10;
const unsigned kMaxAnimations = 100;
const int kCellSize = 16;

enum eKeyFrameBoxIndex { KBI_Collision = 0, KBI_1, KBI_2, KBI_3, KBI_Count };

// Cell word: page (bits 0-9), column and row inside the page (10-13, 14-17),
// column and row in the frame image (18-24, 25-31).
struct Cell {
    static unsigned page(uint32_t c) { return c & 0x3FF; }
    static unsigned pageColumn(uint32_t c) { return (c >> 10) & 0xF; }
    static unsigned pageRow(uint32_t c) { return (c >> 14) & 0xF; }
    static unsigned column(uint32_t c) { return (c >> 18) & 0x7F; }
    static unsigned row(uint32_t c) { return (c >> 25) & 0x7F; }
    static uint32_t make(unsigned page, unsigned pageColumn, unsigned pageRow, unsigned column, unsigned row)
    {
        return (page & 0x3FF) | (pageColumn & 0xF) << 10 | (pageRow & 0xF) << 14 | (column & 0x7F) << 18 |
               uint32_t(row & 0x7F) << 25;
    }
};

// One frame image of one layer.
struct SpriteInfo {
    std::vector<uint32_t> cells;
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t realWidth = 0;   // cell format 2 only
    uint16_t realHeight = 0;
    uint16_t cellCount = 0;
    uint8_t minColumn = 255, minRow = 255, maxColumn = 0, maxRow = 0;

    void computeCellRect();
};

struct KeyFrame {
    float time = 0.0f;
    int16_t sprite = -1;
    int16_t offsetX = 0;
    int16_t offsetY = 0;
    int16_t sound = 0;  // sound id after loading; 0 none
    uint8_t eventCode = 0;
    uint8_t eventParam = 0;
    int16_t boxes[KBI_Count] = {-1, -1, -1, -1};
};

struct AnimationData {
    uint32_t m_uiKeyNum = 0;
    uint32_t playMode = 0;  // 0 once, 1 loop, 2 back and forth
    float length = 1.0f;
    float unused = 1.0f;
    std::vector<KeyFrame> keys;
    char name[16] = {};

    // The key in force at time t: the last of keys 0 to n - 2 whose time is
    // below t, else key 0; null (index -1) without keys.
    const KeyFrame* FindKeyFrame(float t, int* index) const;
    // The empty key (no sprite) for an index outside the keys.
    const KeyFrame& GetKeyFrame(unsigned index) const;
};

struct AnimBoxData {
    int16_t left = 0, top = 0, right = 0, bottom = 0;
};

struct AnimationSet {
    uint32_t count = 0;
    char name[32] = {};
    char layerNames[kLayerCount][16] = {};
    std::vector<AnimationData> animations;
    std::vector<AnimBoxData> boxes;

    // Reads an ".anim" file; 1, or 0 (and a trace) when it is missing or
    // malformed.
    int Load(const char* path);
    // The same from the file's bytes.
    int LoadFromMemory(const unsigned char* data, size_t size, const char* path);
    void Clear();

    unsigned GetAnimIndexByName(const char* name) const;
    const AnimationData* FindAnimationDataByName(const char* name) const;
    // The all-zero box for an index outside the table.
    const AnimBoxData& GetBoxData(int index) const;
    const KeyFrame* GetKeyframe(unsigned animation, float time) const;
};

struct LayerHeader {
    uint32_t magic = 0;
    uint32_t spriteCount = 0;
    uint32_t cellFormat = 0;
    uint32_t reserved = 0;
};

class AnimatedSpriteData : public TManagedItem<std::string> {
public:
    AnimatedSpriteData();
    ~AnimatedSpriteData() override;
    AnimatedSpriteData(const AnimatedSpriteData&) = delete;
    AnimatedSpriteData& operator=(const AnimatedSpriteData&) = delete;

    // 0 when the ".anim" file fails; layers that fail stay empty.
    int Load(const char* name);
    int loadAnimationSet(const char* name);
    // Reads one layer file into layer; false leaves it empty.
    bool loadLayer(int layer, const char* path);
    // Loads the layer's page textures.
    void loadPages(int layer, const char* pagePrefix);

    GLTexture* GetLayerTexture(int layer, int page) const;
    const SpriteInfo* GetSpriteInfo(int layer, int sprite) const;

    LayerHeader m_Headers[kLayerCount];
    std::vector<GLTexture*> m_Pages[kLayerCount];
    std::vector<SpriteInfo> m_Sprites[kLayerCount];
    AnimationSet* m_pAnimationSet;
};

// Parses a layer file's bytes; false (nothing filled) when malformed.
bool ParseLayerFile(const unsigned char* data, size_t size, const char* path, LayerHeader* header,
                    std::vector<SpriteInfo>* sprites);

class AnimatedSpriteDataManager : public SimpleManager,
                                  public Singleton<AnimatedSpriteDataManager, Tag_Singleton_Manual> {
public:
    AnimatedSpriteDataManager();
    ~AnimatedSpriteDataManager() override;

    int add(const std::string& name) override;

    int LoadSpriteName2ID(const char* path);
    int reLoadSpriteName2ID();
    int getSpriteIDByName(const char* name) const;
    const char* getSpriteNameByID(int id) const;
    AnimatedSpriteData* getData(int handle) const;
    // Takes one more reference on a loaded sprite; false for an unknown handle.
    bool addRefByHandle(int handle);

    std::map<int, std::string> m_IdToName;
    std::map<std::string, int> m_NameToId;

    static char sPath[256];
};

}  // namespace anim2d
