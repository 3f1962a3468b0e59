// The script preprocessor's rules. Positions are indexes into the whole text; every rule finds
// the end of its line again after each rewrite, since a rewrite moves it.
#include "script/vylScriptPreprocessor.h"

#include <algorithm>
#include <atomic>
#include <string_view>

namespace {

// Characters that end a name or a token.
constexpr const char* kNameDelimiters = " \r\n\t+-=*/&%!()[].;,";
// Characters that end the object expression before ".$name" when scanning backwards; ")", "[",
// "]" and "." are not among them, so calls and indexes stay part of the object.
constexpr const char* kObjectDelimiters = " \r\n\t+-=*/&%!({};,";
constexpr const char* kBlanks = " \r\n\t";
// Characters that end the type name of a cast.
constexpr const char* kTypeDelimiters = " \r\n\t+-=*/%!;,.()";

constexpr std::size_t npos = std::string::npos;

// Shared by every script, build and statement of the process: loop variables of nested or
// neighbouring loops must differ, and they do for up to 26 loops in a row.
std::atomic<unsigned> g_loopCounter{0};

bool IsBlank(char c) {
    return c == ' ' || c == '\r' || c == '\n' || c == '\t';
}

bool IsSpaceOrTab(char c) {
    return c == ' ' || c == '\t';
}

// The index of the line feed that ends the line holding `pos`, or the text's length.
std::size_t LineEnd(const std::string& text, std::size_t pos) {
    const std::size_t end = text.find('\n', pos);
    return end == npos ? text.size() : end;
}

// The first character of `set` at or after `pos`, but not beyond `limit`.
std::size_t FindDelimiter(const std::string& text, const char* set, std::size_t pos, std::size_t limit) {
    return std::min(text.find_first_of(set, pos), limit);
}

// Wholly before `limit`, or npos; the search stops at the limit, so a keyword missing from a
// line costs that line only.
std::size_t FindBefore(const std::string& text, const char* what, std::size_t pos, std::size_t limit) {
    return std::string_view(text).substr(0, limit).find(what, pos);
}

} // namespace

bool vylScriptPreprocessor::IsInsideScriptString(const std::string& text, std::size_t pos) {
    if (pos >= text.size()) return false;
    std::size_t end = text.find(';', pos);
    if (end == npos) end = text.size();
    const auto quotes = std::count(text.begin() + static_cast<std::ptrdiff_t>(pos),
                                   text.begin() + static_cast<std::ptrdiff_t>(end), '"');
    return quotes % 2 == 1;
}

char vylScriptPreprocessor::NextLoopLetter() {
    return static_cast<char>('A' + g_loopCounter.load() % 26);
}

void vylScriptPreprocessor::Preprocess(std::string& text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t lineEnd = LineEnd(text, pos);
        std::size_t first = pos;
        while (first < lineEnd && IsSpaceOrTab(text[first]))
            ++first;
        if (first < lineEnd) {
            ExpandVariables(text, first);
            ReplaceToken(text, first, "Scene", "__SCENE()");
            ReplaceToken(text, first, "Scene@", "__Scene@");
            ReplaceToken(text, first, "self", "sender");
            ExpandEventDeclarations(text, first);
            ExpandForeach(text, first);
            ExpandCasts(text, first);
        }
        pos = LineEnd(text, first) + 1;
    }
}

void vylScriptPreprocessor::ExpandVariables(std::string& text, std::size_t first) {
    std::size_t pos = first;
    for (;;) {
        const std::size_t lineEnd = LineEnd(text, first);
        const std::size_t dollar = FindBefore(text, "$", pos, lineEnd);
        if (dollar == npos || dollar + 1 == lineEnd) return;
        if (IsInsideScriptString(text, dollar)) {
            pos = dollar + 1;
            continue;
        }
        const std::size_t nameEnd = FindDelimiter(text, kNameDelimiters, dollar + 1, lineEnd);
        const std::string name = text.substr(dollar + 1, nameEnd - dollar - 1);
        std::size_t start = dollar;
        std::string replacement;
        if (dollar > 0 && text[dollar - 1] == '.') {
            // The object form: everything back to the nearest object delimiter is the object.
            const std::size_t dot = dollar - 1;
            const std::size_t delimiter = dot == 0 ? npos : text.find_last_of(kObjectDelimiters, dot - 1);
            start = delimiter == npos ? 0 : delimiter + 1;
            replacement = "_VAR(" + text.substr(start, dot - start) + ",\"" + name + "\")";
        } else {
            replacement = "_VAR(\"" + name + "\")";
        }
        text.replace(start, nameEnd - start, replacement);
        pos = start + replacement.size();
    }
}

void vylScriptPreprocessor::ReplaceToken(std::string& text, std::size_t first, const std::string& from,
                                         const std::string& to) {
    std::size_t pos = first;
    for (;;) {
        const std::size_t lineEnd = LineEnd(text, first);
        const std::size_t start = text.find_first_not_of(kNameDelimiters, pos);
        if (start == npos || start >= lineEnd) return;
        // Past an opening quote nothing on this line is code the rule may trust.
        if (IsInsideScriptString(text, start)) return;
        const std::size_t end = FindDelimiter(text, kNameDelimiters, start, lineEnd);
        if (text.compare(start, end - start, from) == 0) {
            text.replace(start, end - start, to);
            pos = start + to.size();
        } else {
            pos = end;
        }
    }
}

void vylScriptPreprocessor::ExpandEventDeclarations(std::string& text, std::size_t first) {
    static const std::string kKeyword = "event ";
    std::size_t pos = first;
    for (;;) {
        const std::size_t lineEnd = LineEnd(text, first);
        const std::size_t keyword = FindBefore(text, kKeyword.c_str(), pos, lineEnd);
        if (keyword == npos) return;
        const std::size_t objectStart = keyword + kKeyword.size();
        if (objectStart + 4 > lineEnd) return;
        const std::size_t dot = text.find('.', objectStart);
        if (dot == npos) return;
        std::size_t nameEnd = text.find_first_of(kNameDelimiters, dot + 1);
        if (nameEnd == npos) nameEnd = text.size();
        if (nameEnd > lineEnd) return;

        const std::string object = text.substr(objectStart, dot - objectStart);
        const std::string event = text.substr(dot + 1, nameEnd - dot - 1);
        const unsigned id = FindScriptEvent(event);
        if (object.empty() || event.empty() || IsInsideScriptString(text, keyword) ||
            id >= kScriptEventCount) {
            pos = nameEnd;
            continue;
        }
        const vylScriptEventInfo* info = GetScriptEventInfo(id);
        const std::string function = "void event_" + object + "_" + event;
        const std::string replacement = function + info->handlerParams;
        if (tables_) (*tables_)[id][object] = function + info->keyParams;
        text.replace(keyword, nameEnd - keyword, replacement);
        pos = keyword + replacement.size();
    }
}

void vylScriptPreprocessor::ExpandForeach(std::string& text, std::size_t first) {
    static const std::string kKeyword = "foreach";
    std::size_t pos = first;
    for (;; pos += kKeyword.size()) {
        const std::size_t lineEnd = LineEnd(text, first);
        pos = FindBefore(text, kKeyword.c_str(), pos, lineEnd);
        if (pos == npos || IsInsideScriptString(text, pos)) return;
        const std::size_t open = text.find('(', pos);
        const std::size_t close = text.find(')', pos);
        // The header stays on its line: a header copied across lines would be read again as
        // lines of its own, each copy rewritten and copied once more.
        if (open == npos || close == npos || close < open || close >= lineEnd) continue;

        // A block body opens before the statement's first ";"; a "{" further on belongs to
        // code after a single-statement body.
        const std::size_t semicolon = text.find(';', close);
        const std::size_t blockOpen = text.find('{', pos);
        const std::size_t blockClose = text.find('}', pos);
        const bool block = blockOpen != npos && blockClose != npos && blockClose >= blockOpen &&
                           (semicolon == npos || blockOpen < semicolon);
        if (!block) {
            const std::size_t closeAfter = text.find('}', close);
            if (semicolon == npos || (closeAfter != npos && closeAfter < semicolon)) continue;
        }

        // " in " inside the header.
        std::size_t in = open + 1;
        for (; (in = text.find("in", in)) != npos && in < close; in += 2) {
            if (IsBlank(text[in - 1]) && in + 2 < text.size() && IsBlank(text[in + 2])) break;
        }
        if (in == npos || in >= close) continue;
        const std::size_t declStart = text.find_first_not_of(kBlanks, open + 1);
        const std::size_t exprStart = text.find_first_not_of(kBlanks, in + 3);
        if (declStart >= in || exprStart == npos || exprStart >= close) continue;

        const std::string declaration = text.substr(declStart, in - declStart);
        const std::string expression = text.substr(exprStart, close - exprStart);
        const std::string var = std::string("__i") + static_cast<char>('A' + g_loopCounter++ % 26);
        const std::string header =
            "for (uint " + var + " = 0; " + var + " < (" + expression + ").Length(); ++" + var + ")";
        const std::string fetch = declaration + " = (" + expression + ")[" + var + "];";
        if (block) {
            text.insert(blockOpen + 1, fetch);
        } else {
            text.insert(semicolon + 1, "}");
            text.insert(close + 1, "{" + fetch);
        }
        text.replace(pos, close + 1 - pos, header);
        return;
    }
}

void vylScriptPreprocessor::ExpandCasts(std::string& text, std::size_t first) {
    std::size_t pos = first;
    // Where the last rewrite ended: its output is never an operand again, so every rewrite
    // moves on through the line.
    std::size_t written = first;
    for (;;) {
        const std::size_t lineEnd = LineEnd(text, first);
        const std::size_t as = FindBefore(text, "as", pos, lineEnd);
        if (as == npos) return;
        pos = as + 2;
        if (as == 0 || IsInsideScriptString(text, as) || !IsSpaceOrTab(text[as - 1]) ||
            as + 2 >= text.size() || !IsSpaceOrTab(text[as + 2]))
            continue;
        std::size_t statementEnd = text.find(';', as);
        if (statementEnd == npos) statementEnd = text.size();
        // The type is on the line of its "as".
        const std::size_t typeStart = text.find_first_not_of(kBlanks, as + 2);
        if (typeStart == npos || typeStart >= std::min(statementEnd, lineEnd)) return;
        const std::size_t typeEnd = FindDelimiter(text, kTypeDelimiters, typeStart, lineEnd);

        std::size_t operandEnd = 0;
        const std::size_t operandStart = FindCastOperand(text, as - 1, written, operandEnd);
        if (operandStart == operandEnd) continue;
        const std::string replacement = "(cast<" + text.substr(typeStart, typeEnd - typeStart) + ">(" +
                                        text.substr(operandStart, operandEnd - operandStart) + "))";
        text.replace(operandStart, typeEnd - operandStart, replacement);
        pos = written = operandStart + replacement.size();
    }
}

std::size_t vylScriptPreprocessor::FindCastOperand(const std::string& text, std::size_t blank,
                                                   std::size_t rangeStart, std::size_t& end) {
    end = rangeStart;
    if (blank <= rangeStart) return rangeStart;
    std::size_t i = blank;
    while (i > rangeStart && IsBlank(text[i - 1]))
        --i;
    end = i;
    int depth = 0;
    int quotes = 0;
    bool begun = false;
    // Depth counts brackets even inside quotes, as the authoring tool did; only the tests
    // for where the operand begins and ends wait for the quotes to close.
    while (i > rangeStart) {
        const char c = text[i - 1];
        if (c == ')' || c == ']' || c == '>') ++depth;
        if (c == '(' || c == '[' || c == '<') --depth;
        if (c == '"') ++quotes;
        if (quotes % 2 == 0) {
            if (!begun) {
                begun = depth == 0 && !IsBlank(c) &&
                        std::string_view("()[]<>\"").find(c) == std::string_view::npos;
            } else if ((IsBlank(c) && depth == 0) || depth < 0) {
                return i;
            }
        }
        --i;
    }
    return rangeStart;
}

void vylScriptPreprocessor::ScanIncludes(std::string& text, std::vector<std::string>& names) {
    static const std::string kKeyword = "#include";
    std::size_t lineStart = 0;
    while (lineStart < text.size()) {
        const std::size_t feed = text.find('\n', lineStart);
        const std::size_t lineEnd = feed == npos ? text.size() : feed;
        std::size_t first = lineStart;
        while (first < lineEnd && IsSpaceOrTab(text[first]))
            ++first;
        const std::size_t minimum = feed == npos ? 11 : 12;
        if (first < lineEnd && lineEnd - first >= minimum &&
            text.compare(first, kKeyword.size(), kKeyword) == 0) {
            std::size_t quote = first + kKeyword.size();
            while (quote < lineEnd && IsSpaceOrTab(text[quote]))
                ++quote;
            const std::size_t closing =
                quote < lineEnd && text[quote] == '"' ? text.find('"', quote + 1) : npos;
            if (closing != npos && closing < lineEnd) {
                names.push_back(text.substr(quote + 1, closing - quote - 1));
                text[lineStart] = '/';
                text[lineStart + 1] = '/';
            }
        }
        lineStart = lineEnd + 1;
    }
}
