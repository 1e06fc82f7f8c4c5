/*
 * Owns the heap array of words behind a bit mask, where a zero word count goes with a null
 * pointer.
 */
#include "GERender/Bitset.h"

#include <cstring>
#include <utility>

namespace {
// Rounds up without adding 31 first, which could wrap for huge counts: 33 bits give 1 + 1 = 2
// words.
unsigned wordsFor(unsigned bits) { return bits / 32 + (bits % 32 ? 1 : 0); }
} // namespace

Bitset::Bitset(unsigned bits) : m_uiWordCount(wordsFor(bits)), m_pWords(nullptr)
{
    if (m_uiWordCount)
        m_pWords = new uint32_t[m_uiWordCount]();
}

Bitset::Bitset(const Bitset& other) : m_uiWordCount(other.m_uiWordCount), m_pWords(nullptr)
{
    if (m_uiWordCount) {
        m_pWords = new uint32_t[m_uiWordCount];
        memcpy(m_pWords, other.m_pWords, m_uiWordCount * sizeof(uint32_t));
    }
}

Bitset& Bitset::operator=(const Bitset& other)
{
    if (this != &other) {
        // Allocating before anything changes keeps this mask intact if new throws; after the
        // swaps, copy's destructor frees the old words.
        Bitset copy(other);
        std::swap(m_uiWordCount, copy.m_uiWordCount);
        std::swap(m_pWords, copy.m_pWords);
    }
    return *this;
}

Bitset::~Bitset() { delete[] m_pWords; }

void Bitset::setBitFlagNum(unsigned bits)
{
    unsigned count = wordsFor(bits);
    // Unlike the constructor, 0 bits still leaves a non-null array here.
    if (count == 0)
        count = 1;
    if (count == m_uiWordCount)
        return;
    delete[] m_pWords;
    m_pWords = new uint32_t[count]();
    m_uiWordCount = count;
}
