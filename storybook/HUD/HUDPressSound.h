// One press, one sound: the HUD scenes play a control's sound as the finger
// goes down or, when that played none, as it comes up; never both, so that
// a press that selects and then closes or replays is heard once.
#pragma once
#include <string>

class HUDPressSound {
public:
    // A press of the control begins; nothing of it has been heard.
    void pressed(const std::string& id);
    // Plays the UI sequence as the sound of the press in progress.
    void playOnPress(const char* name);
    // Plays the UI sequence for the release of the control, unless the
    // control's own press was heard.
    void playOnRelease(const std::string& id, const char* name);

private:
    std::string m_Id;
    bool m_bHeard = false;
};
