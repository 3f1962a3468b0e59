// The script preprocessor: rewrites the authoring tool's conveniences into plain AngelScript
// before anything is compiled. Game variables written "$name" or "object.$name" become calls
// of _VAR, "Scene" and "Scene@" name the current scene, "self" the sender of an event, an
// "event Object.OnSomething" declaration becomes a handler function (and is filed in the
// event tables), "foreach (decl in expr)" becomes an indexed for loop, and "expr as Type" a
// cast. The rewriting is textual and line by line: it looks for keywords and delimiters and
// does not parse the language, so the rules match what the authoring tool produced. Only string
// literals (and the comments a quote may stand in) are found as the compiler finds them: what a
// string holds is never rewritten, nor read as a keyword or a delimiter, so it changes nothing
// around it.
// ScanIncludes comments out the "#include" lines of a single built string and lists them.
//
// A story's scripts are outside input, so the text is read once from start to end: each rule
// passes over its line once and never reads its own output again, a foreach looks only a few
// lines ahead for its body, and the time and the output grow with the text, whatever it holds.
#pragma once

#include <string>
#include <vector>

#include "script/vylScriptEventId.h"

class vylScriptPreprocessor {
public:
    // How many lines after its own a foreach looks for the brace of its body or the end of its
    // statement.
    static constexpr std::size_t kForeachLookahead = 16;

    // Event declarations are filed in `tables` when it is not null.
    explicit vylScriptPreprocessor(vylScriptEventTables* tables) : tables_(tables) {}

    void Preprocess(std::string& text);

    // Lists the names of the "#include" lines in order and comments those lines out.
    static void ScanIncludes(std::string& text, std::vector<std::string>& names);

    // The letter the next foreach loop variable gets ("__iA" .. "__iZ", then "A" again); the
    // counter is shared by every script of the process and never reset.
    static char NextLoopLetter();

private:
    vylScriptEventTables* tables_;
};
