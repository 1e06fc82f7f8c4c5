// A player's profile: badges and reward points ("bitz"), kept in the file
// "profile" in the player's folder and written only by Save.
#pragma once
#include <string>

namespace PKM {

class CPlayerProfile {
public:
    // Loads the player's stored values; a missing or damaged file reads as 0.
    explicit CPlayerProfile(int player);

    int GetBadges() const { return mBadges; }
    // Adds n badges; false when n is 0.
    bool AddBadge(unsigned n);
    int GetBitz() const { return mBitz; }
    void SetBitz(int bitz) { mBitz = bitz; }
    // Writes the values atomically; false when the file cannot be written.
    bool Save() const;

    std::string GetFilePath() const { return mPath; }

private:
    std::string mPath;
    int mBadges = 0;
    int mBitz = 0;
};

} // namespace PKM
