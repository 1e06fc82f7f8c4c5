// Opens a HUD scene on a navigation layer and plays named ranges of its
// timeline.
#pragma once
#include <cstdint>

struct XUITimeline;

class HudScene {
public:
    static constexpr uint32_t kNoLayer = 0xFFFFFFFFu;

    virtual ~HudScene() = default;

    // Navigates forward on layer to the scene file with its skins and takes
    // the timeline of the scene the layer then shows. The last argument is
    // not used.
    void NavigateForward(unsigned layer, const char* basePath, const char* sceneFile, const char* skin,
                         const char* skin2, const char*);
    // Closes the HUD; the navigation's result.
    int NavigateBack();
    // Plays the HUD from the named frame "from" to "to", once, with its
    // children. Nothing plays without a HUD or when a frame is missing.
    void PlayTimeline(const char* from, const char* to);
    void StopTimeline();

    XUITimeline* mHudTimeline = nullptr;
    uint32_t mHudLayer = kNoLayer;
};
