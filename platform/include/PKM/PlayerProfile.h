// A player's profile: the badges earned, reward points ("bitz") and the
// player's school grade, kept in
// the file "profile" in the player's folder and written only by Save.
#pragma once
#include <set>
#include <string>

namespace PKM {

class CPlayerProfile {
public:
    // Loads the player's stored values; a missing or damaged file reads as 0.
    explicit CPlayerProfile(int player);

    // The number of badges earned.
    int GetBadges() const { return mBadges; }
    // Adds the badge with this id; false when the id is 0. A badge already
    // held is not counted twice.
    bool AddBadge(unsigned id);
    bool HasBadge(unsigned id) const { return mBadgeIds.count(id) != 0; }
    int GetBitz() const { return mBitz; }
    void SetBitz(int bitz) { mBitz = bitz; }
    // The player's school grade, 0 when none is kept.
    int GetGrade() const { return mGrade; }
    void SetGrade(int grade) { mGrade = grade; }
    // Writes the values atomically; false when the file cannot be written.
    bool Save() const;

    std::string GetFilePath() const { return mPath; }

private:
    std::string mPath;
    int mPlayer = 0;
    int mBadges = 0;
    int mBitz = 0;
    int mGrade = 0;
    std::set<unsigned> mBadgeIds;
};

} // namespace PKM
