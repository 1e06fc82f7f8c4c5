// The program's one pseudo-random source: a 15-bit linear congruential
// generator seeded once at start-up, so one seed fixes the whole sequence.
#pragma once

namespace tMath {
void iRandomSeed(unsigned seed);
// The next number, from 0 to 32767.
int iRandom();
// A number from lo to hi inclusive; lo when the range is empty.
template <typename T> T tRand(const T& lo, const T& hi);
template <> int tRand<int>(const int& lo, const int& hi);
}  // namespace tMath
