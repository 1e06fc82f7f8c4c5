// Writes ".anim" sprite animation files: the sprite data tests and the
// climb's decor sprite use it.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "UdiWriter.h"

namespace animfile {

typedef std::vector<unsigned char> Data;

inline void f32(Data& d, float f)
{
    uint32_t bits;
    memcpy(&bits, &f, 4);
    fixtures::putU32(d, bits);
}

// The text in a field of the given size, zero-filled.
inline void text(Data& d, const char* s, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        d.push_back(i < strlen(s) ? static_cast<unsigned char>(s[i]) : 0);
}

struct Key {
    float time;
    int sprite;
    uint32_t sound;
    int box;
    uint32_t event = 7 | 3 << 8;
};

struct Animation {
    const char* name;
    uint32_t playMode; // 0 once, 1 loop
    float length;
    std::vector<Key> keys;
    uint32_t keyCount = ~0u; // the count written; ~0u: the keys' number
};

// A whole file: the set's animations, the ten layer names, the boxes
// (left, top, right, bottom) and the sound text.
inline Data animSet(const char* setName, const std::vector<Animation>& animations,
                    const std::vector<const char*>& layerNames, const std::vector<std::vector<int>>& boxes,
                    const char* sounds)
{
    Data d;
    text(d, "MINA", 4);
    d.push_back(0);
    fixtures::putU32(d, uint32_t(animations.size()));
    text(d, setName, 32);
    for (const Animation& a : animations) {
        fixtures::putU32(d, a.keyCount == ~0u ? uint32_t(a.keys.size()) : a.keyCount);
        fixtures::putU32(d, a.playMode);
        f32(d, a.length);
        f32(d, 1.0f);
        text(d, a.name, 16);
        for (const Key& k : a.keys) {
            fixtures::putU32(d, uint32_t(k.sprite));
            fixtures::putU32(d, 0);
            fixtures::putU32(d, 0);
            f32(d, k.time);
            fixtures::putU16(d, uint16_t(k.box));
            fixtures::putU16(d, 0xFFFF);
            fixtures::putU16(d, 0xFFFF);
            fixtures::putU16(d, 0xFFFF);
            fixtures::putU32(d, k.event);
            fixtures::putU32(d, k.sound);
        }
    }
    for (size_t i = 0; i < 10; ++i)
        text(d, i < layerNames.size() ? layerNames[i] : "", 16);
    fixtures::putU32(d, uint32_t(boxes.size()));
    for (const std::vector<int>& b : boxes)
        for (int v : b)
            fixtures::putU32(d, uint32_t(v));
    text(d, sounds, strlen(sounds));
    return d;
}

// One looping animation "walk" of 2 s in a set "set" with the layers
// "body" (0) and "layer9" (9).
inline Data animFile(const std::vector<Key>& keys, const std::vector<std::vector<int>>& boxes, const char* sounds,
                     uint32_t keyCount = ~0u)
{
    Animation walk{"walk", 1, 2.0f, keys, keyCount};
    return animSet("set", {walk}, {"body", "", "", "", "", "", "", "", "", "layer9"}, boxes, sounds);
}

} // namespace animfile
