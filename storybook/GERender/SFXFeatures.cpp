/*
 * Keeps one global table of sound hooks, silent functions at first; Set replaces it whole, so a
 * hook left null in the given table is null for callers of Get.
 */
#include "GERender/SFXFeatures.h"

namespace anim2d {

int sndGetSFXID_NULL(const char*) { return -1; }
int sndStopSound_NULL(int) { return 1; }
bool sndIsCurrentSoundFinished_NULL(int) { return true; }
int sndPlay_NULL(int) { return -1; }

namespace {
const SFXFeatures kDefaults = {sndGetSFXID_NULL, sndStopSound_NULL, sndIsCurrentSoundFinished_NULL, sndPlay_NULL};
SFXFeatures gFeatures = kDefaults;
}  // namespace

void SFXFeatures::Set(const SFXFeatures* table) { gFeatures = table ? *table : kDefaults; }

const SFXFeatures& SFXFeatures::Get() { return gFeatures; }

}  // namespace anim2d
