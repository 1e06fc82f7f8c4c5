// The sound-effect bank: named effects of up to ten samples each, played as
// one instance either by a weighted random pick or all together (blend), read
// from an XML effect list. It also owns the sound bank that turns every sound
// file into a buffer, for effect samples and for file plays alike.
#pragma once
#include "GESound/GESoundDefs.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace GESound {

class GESoundBank_ZUVO;
class GESoundBuffer;
class GESoundSystem;

enum { kMaxSFXSamples = 10 };

struct GESoundFXSample {
    GESoundBuffer* buffer;   // owned by the sound bank
    uint8_t volume;
    int8_t pan;
    uint8_t priority;
    uint8_t loopCount;
    uint8_t playType;        // eSoundPlayType
    uint8_t probability;     // weight for random mixing
};

class GESoundFX {
public:
    GESoundFX();
    ~GESoundFX();
    GESoundFX(const GESoundFX&) = delete;
    GESoundFX& operator=(const GESoundFX&) = delete;

    // True when any sample loops.
    bool isLoop() const;
    // Draws the sample that the next random play uses.
    void genNextSampleRandom();

    bool is3D() const { return mIs3D; }
    bool isBlend() const { return mBlend; }
    eSoundType getSoundType() const { return static_cast<eSoundType>(mSoundType); }
    int getNextSample() const { return mNextSample; }
    int getSampleNum() const { return static_cast<int>(mSampleNum); }
    int16_t getMaxDist() const { return mMaxDist; }
    int16_t getMinDist() const { return mMinDist; }
    const char* getName() const { return mName; }
    const GESoundFXSample& getSample(int index) const { return mSamples[index]; }

private:
    friend class GESoundFXBank;

    uint32_t mIs3D : 1;
    uint32_t mBlend : 1;
    uint32_t mSoundType : 2;
    uint32_t mNextSample : 4;
    uint32_t mSampleNum : 24;
    int16_t mMaxDist;
    int16_t mMinDist;
    const char* mName;       // the bank's key text once added, else owned
    bool mOwnsName;
    GESoundFXSample* mSamples;   // owned
};

class GESoundFXBank {
public:
    GESoundFXBank();
    ~GESoundFXBank();
    GESoundFXBank(const GESoundFXBank&) = delete;
    GESoundFXBank& operator=(const GESoundFXBank&) = delete;

    int initialize(GESoundSystem* system);
    // Forgets the file names of cached buffers (called when the system takes
    // the bank over).
    void postInit();
    void release();

    GESoundFX* getSoundFX(SoundFXID id) const;
    GESoundFX* getFXInfo(SoundFXID id) const { return getSoundFX(id); }
    SoundFXID getSoundFXID(const char* name) const;
    SoundFXID getSoundFXID(const std::string& name) const;
    const std::map<std::string, SoundFXID>& getSFXList() const { return mNameMap; }

    bool addSoundFX(GESoundFX* fx);
    // Reads an effect list; sound files are soundDir followed by each
    // sample's "FileName". 0, or -1 when the list cannot be read as XML.
    int loadSoundFXFile(const char* listFile, const char* soundDir);

    // A new buffer for a file play, and its return.
    GESoundBuffer* loadSound(const char* name);
    void freeMemory(GESoundBuffer* buffer);

    int saveToSoundFXBank(const char*) { return 0; }
    int loadToSoundFXBank(const char*) { return 0; }

    GESoundBank_ZUVO* getSoundBank() const { return mSoundBank; }

private:
    GESoundSystem* mSystem;
    GESoundBank_ZUVO* mSoundBank;   // owned
    std::map<std::string, SoundFXID> mNameMap;
    std::vector<GESoundFX*> mEffects;   // owned; an effect's id is its position
};

} // namespace GESound
