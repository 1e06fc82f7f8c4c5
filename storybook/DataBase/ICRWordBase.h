// The book's I-can-read words: for each word the sound-cue sequence that says
// it and whether the child has unlocked it.
#pragma once
#include <string>

struct ICRWord {
    std::string sequence;
    std::string name;
    bool locked = true;
};

// Loads the book's word file into the word base; 1 on success, 0 on failure.
int loadIcrDatabase(const char* path);
// The unlocked words into the player's progress data; 1.
int saveIcrDatabase();
