#include "HUD/HUDPressSound.h"

#include "IStage/ISSndSequencer.h"

void HUDPressSound::pressed(const std::string& id)
{
    m_Id = id;
    m_bHeard = false;
}

void HUDPressSound::playOnPress(const char* name)
{
    ISSnd_PlaySequenceUI(name, 0, 0);
    m_bHeard = true;
}

void HUDPressSound::playOnRelease(const std::string& id, const char* name)
{
    // A release of another control than the one pressed (a press forgotten
    // when the focus moved) is a press of its own.
    if (m_bHeard && id == m_Id)
        return;
    ISSnd_PlaySequenceUI(name, 0, 0);
}
