// Folder helpers for the files written into a player's folder: making its
// folders, and judging the real folder a written file lands in.
#pragma once
#include <string>

// Creates every missing folder of the folder part of a file path (up to its
// last '/'); false when one cannot be made.
bool MakeFoldersOf(const std::string& filePath);

// The folder as it really is, links followed; empty when it does not exist.
std::string RealFolder(const std::string& path);
// The real folder a file written at filePath lands in: its folder's, as a
// writer follows no link at the file's own name (OpenRegularFile refuses
// one, an atomic write renames over it). Empty when the folder is missing.
std::string RealFolderOf(const std::string& filePath);
// Whether the absolute path, without "." or ".." parts, is the folder top
// or lies in it; an empty top holds nothing.
bool LiesIn(const std::string& path, const std::string& top);
// Whether a file written at filePath lands in the player's own folder as
// the players' folder really holds it (CSystemData::GetRealPlayerFolder): a
// link on the way, the player's folder itself included, cannot take it
// elsewhere.
bool LandsInPlayerFolder(const std::string& filePath, int player);
