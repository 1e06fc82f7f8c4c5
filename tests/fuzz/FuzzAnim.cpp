// Sprite ".anim" files: the input loads as an animation set, and every
// animation of a set that loads is looked up by name and sampled over its
// length, with the boxes its key frames name.
// Sample seeds: Data/AnimatedSprites/*/*.anim
#include "FuzzSupport.h"

#include "GERender/AnimatedSpriteData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Quiet();
    anim2d::AnimationSet set;
    if (!set.LoadFromMemory(data, size, "fuzz.anim"))
        return 0;
    for (unsigned a = 0; a < set.animations.size(); ++a) {
        const anim2d::AnimationData& animation = set.animations[a];
        char name[sizeof animation.name + 1] = {};
        for (size_t i = 0; i < sizeof animation.name; ++i)
            name[i] = animation.name[i];
        set.GetAnimIndexByName(name);
        set.FindAnimationDataByName(name);
        for (float t = -0.5f; t < animation.length + 1.0f && t < 64.0f; t += 0.25f) {
            if (const anim2d::KeyFrame* key = set.GetKeyframe(a, t))
                for (int16_t box : key->boxes)
                    set.GetBoxData(box);
        }
    }
    set.GetKeyframe(static_cast<unsigned>(set.animations.size()), 0.0f);
    return 0;
}
