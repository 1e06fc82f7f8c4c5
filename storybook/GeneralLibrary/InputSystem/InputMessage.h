// The input event handed to the game manager, game states and scenes.
#pragma once
#include <cstdint>

enum InputMessageType : uint32_t {
    IMT_KeyPressed = 1,
    IMT_KeyReleased = 2,
    IMT_KeyHeld = 3,
    IMT_TouchDown = 4,
    IMT_TouchUp = 5,
    IMT_Drag = 6,
    IMT_OrientationChanged = 9,
    IMT_AnyInput = 11,
};

// Where an any-input message came from.
enum { IMS_Key = 1, IMS_Touch = 4 };

struct InputMessage {
    uint32_t type = 0;
    // The key bit for key messages; the mask of keys down for touch messages.
    uint32_t value = 0;
    // Touch position; for orientation and any-input messages the two halves
    // hold one 32-bit value (see setWord/getWord).
    int16_t x = 0;
    int16_t y = 0;

    void setWord(uint32_t word)
    {
        x = int16_t(word & 0xFFFF);
        y = int16_t(word >> 16);
    }
    uint32_t getWord() const { return uint32_t(uint16_t(x)) | (uint32_t(uint16_t(y)) << 16); }
};
