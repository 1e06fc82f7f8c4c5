// The book's I-can-read words: for each word the sound-cue sequence that says
// it and whether the child has unlocked it.
#pragma once
#include <string>

struct ICRWord {
    std::string sequence;
    std::string name;
    bool locked = true;
};
