// The sound hooks of sprite animations: key-frame sounds are looked up,
// played and stopped through this table, which the stage fills with its
// sound cues. Without hooks key-frame sounds are silent.
#pragma once

namespace anim2d {

int sndGetSFXID_NULL(const char* name);
int sndStopSound_NULL(int id);
bool sndIsCurrentSoundFinished_NULL(int id);
int sndPlay_NULL(int id);

struct SFXFeatures {
    int (*sndGetSFXID)(const char* name);
    int (*sndStopSound)(int id);
    bool (*sndIsCurrentSoundFinished)(int id);
    int (*sndPlay)(int id);

    // Copies a table in; null restores the silent defaults.
    static void Set(const SFXFeatures* table);
    static const SFXFeatures& Get();
};

}  // namespace anim2d
