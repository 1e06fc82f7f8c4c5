// The book's list of tiled images, read once the engine knows the book's
// folder.
#pragma once

// 1 when the current book's list was loaded, else 0.
int ISCore_LoadBookImageList();
