// A texture's alpha mask: one bit per pixel, pixel (x, y) at bit x + y * width,
// bit i in bit i % 32 of word i / 32.
#pragma once

#include <cstdint>

class Bitset {
public:
    // Words enough for bits, all clear; 0 bits gives no words.
    explicit Bitset(unsigned bits = 0);
    Bitset(const Bitset& other);
    Bitset& operator=(const Bitset& other);
    ~Bitset();

    // Resizes to the words bits need (at least one); a new size clears them
    // all, the same size keeps them.
    void setBitFlagNum(unsigned bits);

    bool test(unsigned bit) const { return bit / 32 < m_uiWordCount && (m_pWords[bit / 32] >> (bit % 32)) & 1u; }
    void set(unsigned bit, bool value)
    {
        if (bit / 32 >= m_uiWordCount)
            return;
        if (value)
            m_pWords[bit / 32] |= 1u << (bit % 32);
        else
            m_pWords[bit / 32] &= ~(1u << (bit % 32));
    }
    unsigned byteSize() const { return m_uiWordCount * 4; }

    uint32_t m_uiWordCount;
    uint32_t* m_pWords;
};
