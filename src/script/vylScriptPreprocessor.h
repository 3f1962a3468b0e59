// The script preprocessor: rewrites the authoring tool's conveniences into plain AngelScript
// before anything is compiled. Game variables written "$name" or "object.$name" become calls
// of _VAR, "Scene" and "Scene@" name the current scene, "self" the sender of an event, an
// "event Object.OnSomething" declaration becomes a handler function (and is filed in the
// event tables), "foreach (decl in expr)" becomes an indexed for loop, and "expr as Type" a
// cast. The rewriting is textual and line by line: it looks for keywords and delimiters and
// does not parse the language, so the rules match exactly what the authoring tool produced.
// ScanIncludes comments out the "#include" lines of a single built string and lists them.
#pragma once

#include <string>
#include <vector>

#include "script/vylScriptEventId.h"

class vylScriptPreprocessor {
public:
    // Event declarations are filed in `tables` when it is not null.
    explicit vylScriptPreprocessor(vylScriptEventTables* tables) : tables_(tables) {}

    void Preprocess(std::string& text);

    // Lists the names of the "#include" lines in order and comments those lines out.
    static void ScanIncludes(std::string& text, std::vector<std::string>& names);

    // True when an odd number of double quotes stands from `pos` up to the next ";".
    static bool IsInsideScriptString(const std::string& text, std::size_t pos);

    // The letter the next foreach loop variable gets ("__iA" .. "__iZ", then "A" again); the
    // counter is shared by every script of the process and never reset.
    static char NextLoopLetter();

private:
    // Each rule works on the line that starts at `first` (its first non-blank character).
    void ExpandVariables(std::string& text, std::size_t first);
    void ReplaceToken(std::string& text, std::size_t first, const std::string& from, const std::string& to);
    void ExpandEventDeclarations(std::string& text, std::size_t first);
    void ExpandForeach(std::string& text, std::size_t first);
    void ExpandCasts(std::string& text, std::size_t first);
    // The start of the operand that ends before `blank` (the blank before "as"), not before
    // `rangeStart`; `end` receives the operand's end. start == end when there is none.
    static std::size_t FindCastOperand(const std::string& text, std::size_t blank, std::size_t rangeStart,
                                       std::size_t& end);

    vylScriptEventTables* tables_;
};
