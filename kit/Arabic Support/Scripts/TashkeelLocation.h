#pragma once

// A vowel mark taken out of a text before shaping, and where it goes back.
struct TashkeelLocation {
    char32_t tashkeel;
    int position;  // index in the text with its marks
    TashkeelLocation(char32_t tashkeel, int position) : tashkeel(tashkeel), position(position) {}
};
