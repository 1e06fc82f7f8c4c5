// The stage's story-text functions: finding the story text control of the
// current page, its narration, single words and groups of word controls, and
// the letter-by-letter highlight of one word. They locate controls and
// forward to them; they keep no state.
#pragma once
#include <cstdint>

struct _XUIOBJ;

namespace IStage {
class ISMediaText;
}

// The data of XM_IS_HIGHLIGHT_WORD: the receiver fills in the word's handle.
struct ISHighlightWord {
    int32_t wordIndex;
    _XUIOBJ* word;
    // 1 highlights, 0 removes the highlight.
    int32_t start;
    // Non-zero: every word.
    int32_t allWords;
};

// The story text of the current page at the current reading level under
// scene (default: the topmost scene); textId -1 takes any. Null when none.
IStage::ISMediaText* ISText_GetCurrentStory(int textId, _XUIOBJ* scene);
// The same under the book layer's scene: the page's own text, whatever box
// stands over the page. Null without a book scene.
IStage::ISMediaText* ISText_GetPageStory();
// The first story text under scene, depth first, that has the text id, or
// (textId -1) the page and level, or level 0.
IStage::ISMediaText* ISText_FindStoryText(int page, int level, int textId, _XUIOBJ* scene);
// True when the current story text belongs to one reading level.
int ISText_IsCurrentStoryValid();

// Start or stop the narration highlight of the current story text; 1 when a
// text was found.
int ISText_PlayStory(int textId, _XUIOBJ* scene);
int ISText_StopStory(int textId, _XUIOBJ* scene);
// The same on a given control: its own result, 0 for another class.
int ISText_PlayStoryHighlight(_XUIOBJ* text);
int ISText_StopStoryHighlight(_XUIOBJ* text);
int ISText_IsPlaying(_XUIOBJ* text);

// The n-th narrated word equal to word (the last match when there are fewer)
// into outWord, left unchanged when none matches; 1, or 0 for another class.
int ISText_FindWord(_XUIOBJ* text, const char* word, int n, _XUIOBJ** outWord, int caseSensitive);
// The word control with that id into outWord; 1, or 0 for another class.
int ISText_GetWord(_XUIOBJ* text, int wordId, _XUIOBJ** outWord);
// Sends XM_IS_HIGHLIGHT_WORD to the control; the message's handled value,
// the word's handle into outWord (cleared first).
int ISText_Highlight(_XUIOBJ* text, int wordIndex, int start, _XUIOBJ** outWord, int allWords);

// Word groups: each element must be a word control; a null, another class or
// a failed highlight stops the walk with 0 (earlier words keep theirs).
int ISText_PlayHighlight(_XUIOBJ** words, int count, int* outId);
// The first word only when its highlight id is id (or id is -1), the others
// whatever their id.
int ISText_StopHighlight(_XUIOBJ** words, int count, int id);
int ISText_IsHighlighting(_XUIOBJ** words, int count, int id);

// The letter-by-letter highlight of one word with the given times.
int ISText_PlaySisi(_XUIOBJ* word, int* times, int count);
int ISText_StopSisi(_XUIOBJ* word);
