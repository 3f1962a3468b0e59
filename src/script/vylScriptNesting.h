// How deep a script nests, measured before the library parses it. AngelScript's parser and
// compiler recurse once a level: brackets, statements under an if, else, while, for or do,
// conditional operators and assignments in a row, and a template type inside another (whose
// compile time doubles with every level). A story's scripts are outside input, so a script
// nested deeper than any story needs is refused with a build error instead of overflowing the
// stack or compiling for hours.
//
// The measure is textual, like the preprocessor: comments and string literals are passed
// over, everything else is read as the library's tokens.
#pragma once

#include <string_view>

class vylScriptNesting {
public:
    // Levels of brackets and statement and expression chains together.
    static constexpr int kMaxDepth = 256;
    // Template types inside each other ("array<array<int>>" is two).
    static constexpr int kMaxTemplateDepth = 16;

    // Where the text first nests too deep: row and column from 1, as compiler messages count.
    struct Position {
        int row = 0;
        int column = 0;
        bool templates = false; // the template types nest too deep, not the levels
    };

    // False, with the position, when the text nests deeper than the bounds.
    static bool Check(std::string_view text, Position& tooDeep);
};
