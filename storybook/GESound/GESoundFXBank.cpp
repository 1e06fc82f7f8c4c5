/*
 * Reads the list of sound effects and finds them again by name or id. initialize must run before
 * loading, since it makes the sound bank that supplies the samples' buffers; an effect left with
 * no buffers is dropped. An id is the effect's position in mEffects, and mNameMap leads from name
 * to id while its keys hold the text of the names. Apart from the effects, file plays borrow
 * pooled buffers through loadSound and return them through freeMemory.
 */
#include "GESound/GESoundFXBank.h"

#include "GESound/GESoundBank.h"
#include "GESound/GESoundBuffer.h"

#include "GEBase/XmlFile.h"
#include "GEBase/trace.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace GESound {

// ---- Effects ----

GESoundFX::GESoundFX()
    : mIs3D(0), mBlend(0), mSoundType(0), mNextSample(0), mSampleNum(0), mMaxDist(0), mMinDist(0),
      mName(nullptr), mOwnsName(false), mSamples(nullptr)
{
}

GESoundFX::~GESoundFX()
{
    // Once addSoundFX has taken the effect in, the map owns the name. The samples' buffers belong
    // to the sound bank and are left alone.
    if (mOwnsName)
        free(const_cast<char*>(mName));
    delete[] mSamples;
}

bool GESoundFX::isLoop() const
{
    // One looping sample is enough for the whole effect to count as looping.
    for (uint32_t i = 0; i < mSampleNum; ++i)
        if (mSamples[i].playType == eSoundPlayType_Loop)
            return true;
    return false;
}

// Draws the next sample with chances that follow the probabilities. Two samples of 128 make a
// total of 256: a draw of 100 takes the first, while 200 passes the first sum of 128 and takes the
// second at 256.
void GESoundFX::genNextSampleRandom()
{
    if (mSampleNum <= 1) {
        mNextSample = 0;
        return;
    }
    int total = 0;
    for (uint32_t i = 0; i < mSampleNum; ++i)
        total += mSamples[i].probability;
    // The factor is 1/2^31, which fits a rand() that reaches 2^31 - 1 and keeps r between 0 and
    // total.
    const int r = static_cast<int>(float(rand()) * (1.0f / 2147483648.0f) * float(total));
    int sum = 0;
    // The last sample is the fallback. When the probabilities are all 0, r is 0 too and the loop
    // takes the first sample.
    uint32_t index = mSampleNum - 1;
    for (uint32_t i = 0; i < mSampleNum; ++i) {
        sum += mSamples[i].probability;
        if (r <= sum) {
            index = i;
            break;
        }
    }
    mNextSample = index;
}

// ---- The bank ----

GESoundFXBank::GESoundFXBank() : mSystem(nullptr), mSoundBank(nullptr) {}

GESoundFXBank::~GESoundFXBank()
{
    release();
}

int GESoundFXBank::initialize(GESoundSystem* system)
{
    if (!system)
        return SND_EMPTY_POINTERS;
    mSystem = system;
    delete mSoundBank;
    mSoundBank = new GESoundBank_ZUVO();
    soundLog("GESoundFXBank::initialize");
    return SND_OK;
}

void GESoundFXBank::postInit()
{
    // The effects' samples still point to the buffers, so only the look-up by file name goes; a
    // file added after this gets a new buffer even if it was loaded before.
    if (mSoundBank)
        mSoundBank->clearNames();
}

void GESoundFXBank::release()
{
    for (GESoundFX* fx : mEffects)
        delete fx;
    mEffects.clear();
    mNameMap.clear();
    // The samples point to this bank's cached buffers, so it goes after the effects.
    delete mSoundBank;
    mSoundBank = nullptr;
}

GESoundFX* GESoundFXBank::getSoundFX(SoundFXID id) const
{
    // A failed name look-up gives -1, which ends here as null.
    if (id < 0 || id >= static_cast<int>(mEffects.size()))
        return nullptr;
    return mEffects[id];
}

SoundFXID GESoundFXBank::getSoundFXID(const std::string& name) const
{
    auto found = mNameMap.find(name);
    if (found == mNameMap.end()) {
        soundLog("GESoundFXBank::getSoundFXID failed: no found %s\n", name.c_str());
        return -1;
    }
    return found->second;
}

SoundFXID GESoundFXBank::getSoundFXID(const char* name) const
{
    // A std::string cannot be built from a null pointer.
    return getSoundFXID(std::string(name ? name : ""));
}

// Takes ownership of the effect only when it returns true; after false the caller must still
// delete it.
bool GESoundFXBank::addSoundFX(GESoundFX* fx)
{
    if (!fx || !fx->mName)
        return false;
    if (mNameMap.count(fx->mName)) {
        soundLog("SoundFX is ready exist! : %s, please delete it.", fx->mName);
        return false;
    }
    // The size before the push_back below is the index the effect will get. Effects are only
    // appended, so earlier ids stay valid.
    const SoundFXID id = static_cast<SoundFXID>(mEffects.size());
    auto entry = mNameMap.emplace(fx->mName, id).first;
    // The effect shares the key's text from now on.
    if (fx->mOwnsName)
        free(const_cast<char*>(fx->mName));
    // Map entries do not move when others are added, so this pointer holds until the map is
    // cleared.
    fx->mName = entry->first.c_str();
    fx->mOwnsName = false;
    mEffects.push_back(fx);
    return true;
}

GESoundBuffer* GESoundFXBank::loadSound(const char* name)
{
    return mSoundBank ? mSoundBank->addSoundByFileName(name, mSystem) : nullptr;
}

void GESoundFXBank::freeMemory(GESoundBuffer* buffer)
{
    // Only for buffers from loadSound: those of the effects' samples are cached ones and do not
    // come from the pool.
    if (mSoundBank)
        mSoundBank->freeMemory(buffer);
}

// ---- The effect list ----

namespace {

int intAttribute(const TiXmlElement* element, const char* name, int fallback)
{
    int value = fallback;
    // An absent attribute and one that is not a number both give the fallback.
    return element->QueryIntAttribute(name, &value) == TIXML_SUCCESS ? value : fallback;
}

bool textIs(const char* text, const char* expected)
{
    // An absent attribute arrives as null and matches nothing, so the type readers below fall
    // through to Normal and Once. Case counts.
    return text && !strcmp(text, expected);
}

int soundTypeFromText(const char* text)
{
    if (textIs(text, "Music"))
        return eSoundType_Music;
    if (textIs(text, "Speech"))
        return eSoundType_Speech;
    if (textIs(text, "Ambient"))
        return eSoundType_Ambient;
    return eSoundType_Normal;
}

int playTypeFromText(const char* text)
{
    if (textIs(text, "Loop"))
        return eSoundPlayType_Loop;
    if (textIs(text, "Repeat"))
        return eSoundPlayType_Repeat;
    return eSoundPlayType_Once;
}

} // namespace

// Returns -1 only when the list cannot be read or has no root element. Nodes and samples that
// cannot be used are skipped, and the result is still 0.
int GESoundFXBank::loadSoundFXFile(const char* listFile, const char* soundDir)
{
    soundLog("loading sfxlist %s\n", listFile ? listFile : "");
    TiXmlDocument document;
    if (!listFile || !LoadXmlFile(document, listFile)) {
        TRACE_ALWAYS("GESoundFXBank::loadSoundFXFile %s: cannot read the list: %s", listFile ? listFile : "",
                     document.ErrorDesc());
        return -1;
    }
    const TiXmlElement* root = document.RootElement();
    if (!root) {
        TRACE_ALWAYS("GESoundFXBank::loadSoundFXFile %s: the list has no elements", listFile);
        return -1;
    }
    const std::string folder = soundDir ? soundDir : "";

    for (const TiXmlElement* node = root->FirstChildElement("SFXNode"); node;
         node = node->NextSiblingElement("SFXNode")) {
        const char* name = node->Attribute("SFXName");
        if (!name || !*name)
            continue;
        GESoundFX* fx = new GESoundFX();
        fx->mName = strdup(name);
        fx->mOwnsName = true;
        // Only compared with the number of samples really read, for the log; it sizes nothing.
        const int declared = intAttribute(node, "SampleNum", 0);
        fx->mBlend = textIs(node->Attribute("MixType"), "Blend");
        fx->mSoundType = soundTypeFromText(node->Attribute("SoundType"));
        const int maxDist = intAttribute(node, "MaxDist", 0);
        const int minDist = intAttribute(node, "MinDist", 0);
        // An effect is 3D only when both distances are given and non-zero. They are kept in 16
        // bits, so they must not exceed 32767.
        if (maxDist && minDist) {
            fx->mIs3D = 1;
            fx->mMaxDist = static_cast<int16_t>(maxDist);
            fx->mMinDist = static_cast<int16_t>(minDist);
        }

        GESoundFXSample samples[kMaxSFXSamples];
        int read = 0;
        for (const TiXmlElement* element = node->FirstChildElement("SFXSample"); element;
             element = element->NextSiblingElement("SFXSample")) {
            const char* file = element->Attribute("FileName");
            if (!file)
                continue;
            // Tested before a buffer is made and before samples[read++], which keeps the index
            // inside the array.
            if (read == kMaxSFXSamples) {
                TRACE_ALWAYS("GESoundFXBank::loadSoundFXFile %s: sample is too many! must less than %d", name,
                             int(kMaxSFXSamples));
                soundLog("GESoundFXBank::loadSoundFXFile %s: sample is too many! must less than %d\n", name,
                         int(kMaxSFXSamples));
                break;
            }
            // Joined without a separator, so soundDir must end with one.
            const std::string path = folder + file;
            GESoundBuffer* buffer = mSoundBank ? mSoundBank->addSound(path.c_str(), mSystem) : nullptr;
            // A sample without a buffer could never play: leave it out.
            if (!buffer) {
                soundLog("GESoundFXBank::loadSoundFXFile %s: no sound buffer for %s, sample skipped\n", name,
                         path.c_str());
                continue;
            }
            // read moves on only for a sample with a buffer, so the array has no gaps.
            GESoundFXSample& sample = samples[read++];
            sample.buffer = buffer;
            sample.playType = static_cast<uint8_t>(playTypeFromText(element->Attribute("PlayType")));
            sample.volume = static_cast<uint8_t>(std::max(0, std::min(intAttribute(element, "Volume", 255), 255)));
            // Pans are kept in one byte that plays read as signed: 236 is -20.
            sample.pan = static_cast<int8_t>(
                static_cast<uint8_t>(std::max(0, std::min(intAttribute(element, "Pan", 0), 255))));
            // Kept in one byte without a clamp, unlike volume and pan, so the list must stay
            // within 0 to 255: 300 would become 44.
            sample.priority = static_cast<uint8_t>(intAttribute(element, "Priority", 128));
            sample.loopCount = static_cast<uint8_t>(intAttribute(element, "LoopCount", 0));
            sample.probability = static_cast<uint8_t>(intAttribute(element, "Probability", 128));
        }
        if (read != declared)
            soundLog("GESoundFXBank::loadSoundFXFile %s: sfx->sampleNum[%d] != sampleNum[%d] \n", name, declared,
                     read);
        if (read == 0) {
            delete fx;
            continue;
        }
        fx->mSampleNum = read;
        fx->mSamples = new GESoundFXSample[read];
        std::copy(samples, samples + read, fx->mSamples);
        // When a name repeats, the first effect stays and the later one is deleted. An effect
        // taken in draws its first sample now, so a choice is ready before any play.
        if (addSoundFX(fx))
            fx->genNextSampleRandom();
        else
            delete fx;
    }
    mEffects.shrink_to_fit();
    return 0;
}

} // namespace GESound
