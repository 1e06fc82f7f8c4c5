// "ISWordBuildItemOri": the letter tile that page scripts drive. It drags and
// drops as the word-builder's tile does (a duplicate of its visual follows
// the finger), but only between tiles of the same tag ("<any>" takes every
// tile); an exchange swaps the visual names as they are, with the hit sound
// and the tag that belong to the letter. A press plays the letter's hit
// sound and a drag its move sound. Scripts know it as "ISWordBuildItem".
#pragma once
#include <cstdint>
#include <string>

#include "IStage/ISWordTile.h"

struct ISSequencerStateChanged;

namespace IStage {

class ISWordBuildItemOri : public ISWordTile<ISWordBuildItemOri> {
public:
    static constexpr const char* kClassName = "ISWordBuildItemOri";
    // The tag of a tile that takes every tile.
    static constexpr const char* kAnyTag = "<any>";

    static XUIRESULT CreateInstance(_XUIOBJ* hObj, void** instance)
    {
        return CreateTaggedInstance(hObj, instance, "IStage/ISWordBuildItemOri");
    }

    XUIRESULT OnDestroy();
    XUIRESULT OnMouseDown(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnMouseMove(XUIMessageMouse* mouse, int32_t& handled);
    XUIRESULT OnDragEnter(XUIMessage* message, int32_t& handled);

    void SetHitSFX(const char* name);
    void SetMoveSFX(const char* name);
    // Starts the move sound when the notification says "stopped" (0).
    void PlayDraggingSFX(const ISSequencerStateChanged& changed);
    // The hit sounds, then the tags, of this tile and item change places.
    void SwapSFX(ISWordBuildItemOri* item);
    // The visual names of this tile and item change places; item docks when
    // it took "Empty".
    void SwapVisual(ISWordBuildItemOri* item);
    std::string Tag() const;
    // Only a dragged item of the tile's tag, or any with the tag kAnyTag.
    bool Takes(_XUIOBJ* dragged) const;

    std::string m_MoveSFX;
    std::string m_HitSFX;
    uint32_t m_nDragSoundId = 0;

private:
    // Plays a sound with the tile's play record; the instance id, 0 when it
    // failed.
    static uint32_t PlaySound(const std::string& name);
};

}  // namespace IStage
