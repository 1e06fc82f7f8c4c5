// The story text databases of a book: every page text at every reading level
// and the glossary texts, each read from one XML file and looked up by id. A
// database is held through an opaque handle from openStoryText to
// closeStoryText.
#pragma once

class StoryText;

// A new database handle with the file's texts; a file that cannot be read is
// traced and gives an empty database. The caller closes it.
unsigned int* openStoryText(const char* path);
// Frees the database; nothing is saved here (the path is not used).
void closeStoryText(unsigned int* handle, const char* path);
// Writes the database's texts back to path and clears its dirty mark; nothing
// for a null path.
void saveStoryText(unsigned int* handle, const char* path);

// Dirty marks a database whose layout was edited; false for a null handle.
void setStoryTextDirty(unsigned int* handle, bool dirty);
bool getStoryTextDirty(unsigned int* handle);
// The line spacing of the book's texts ("LineSpace" of the file).
int getStoryTextLeading(unsigned int* handle);
void setStoryTextLeading(unsigned int* handle, int leading);
