// The script preprocessor's rules. The text is read once, line by line: each line is taken into
// a buffer of its own, every rule rewrites that buffer from its start to its end into a new one
// (so a rule never reads its own output), and the line is appended to the result. Beyond its
// line a rule knows only how the line begins (in code, a comment or a string literal, carried
// from the lines before) and, for a foreach, looks for its body a few lines ahead.
//
// String literals are found as the compiler finds them, and no character of one is a token, a
// keyword, a delimiter or a bracket to any rule: whatever a string holds, the code around it is
// rewritten as it would be without it, and the string is left as written.
#include "script/vylScriptPreprocessor.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// The first character of `set` at or after `pos`, or the text's length.
std::size_t FindOrEnd(std::string_view text, const char* set, std::size_t pos) {
    return std::min(text.find_first_of(set, pos), text.size());
}

// How the text reads at a place, as the compiler's tokenizer reads it: code, a block comment, or
// a string literal in double quotes, in single quotes or in three double quotes (a heredoc, which
// may span lines; the others may too, though the compiler then refuses them). A line comment and
// a backslash's escape end with their line, so neither is carried to the next. Comments matter
// only because a quote in one opens no string; the rules rewrite in them as in code.
enum class Reading : unsigned char { Code, BlockComment, DoubleQuoted, SingleQuoted, Heredoc };

// Reads `text`, which begins as `reading` says, and returns how what follows it begins. When
// `literal` is given, it is sized to the text and marks the characters of string literals, their
// quotes included. Three double quotes always open a heredoc here: the tokenizer also wants three
// characters after them, which only the very end of a script can lack, where nothing is left to
// rewrite.
Reading Read(std::string_view text, Reading reading, std::vector<bool>* literal) {
    if (literal) literal->assign(text.size(), false);
    const auto mark = [literal](std::size_t from, std::size_t count) {
        if (literal)
            for (std::size_t i = from; i < from + count; ++i)
                (*literal)[i] = true;
    };
    const auto at = [text](std::size_t i, std::string_view what) {
        return text.substr(i, what.size()) == what;
    };
    bool lineComment = false;
    bool escaped = false; // the character before was a backslash that escapes this one
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (lineComment) {
            lineComment = c != '\n';
            continue;
        }
        switch (reading) {
        case Reading::Code:
            if (c == '/' && at(i, "//")) {
                lineComment = true;
                ++i;
            } else if (c == '/' && at(i, "/*")) {
                reading = Reading::BlockComment;
                ++i;
            } else if (c == '"' && at(i, "\"\"\"")) {
                mark(i, 3);
                reading = Reading::Heredoc;
                i += 2;
            } else if (c == '"' || c == '\'') {
                mark(i, 1);
                reading = c == '"' ? Reading::DoubleQuoted : Reading::SingleQuoted;
                escaped = false;
            }
            break;
        case Reading::BlockComment:
            if (c == '*' && at(i, "*/")) {
                reading = Reading::Code;
                ++i;
            }
            break;
        case Reading::Heredoc:
            if (c == '"' && at(i, "\"\"\"")) {
                mark(i, 3);
                reading = Reading::Code;
                i += 2;
            } else {
                mark(i, 1);
            }
            break;
        case Reading::DoubleQuoted:
        case Reading::SingleQuoted:
            mark(i, 1);
            if (c == (reading == Reading::DoubleQuoted ? '"' : '\'') && !escaped) reading = Reading::Code;
            escaped = c == '\\' && !escaped;
            break;
        }
    }
    return reading;
}

// Which characters of a text stand in string literals.
class Literals {
public:
    Literals(std::string_view text, Reading start) { Read(text, start, &inside_); }
    bool Inside(std::size_t pos) const { return pos < inside_.size() && inside_[pos]; }
    // The first place at or after `pos` that is not in a string literal, or the text's length.
    std::size_t End(std::size_t pos) const {
        while (Inside(pos))
            ++pos;
        return pos;
    }
    // The first `c` at or after `pos` that is not in a string literal.
    std::size_t Find(std::string_view text, char c, std::size_t pos) const {
        std::size_t found = text.find(c, pos);
        while (found != npos && Inside(found))
            found = text.find(c, found + 1);
        return found;
    }
    // When `at` stands in a string literal: `out` takes the input from `pos` to the literal's
    // end, where `pos` goes on, and true; else false.
    bool PassOver(std::string_view in, std::size_t at, std::string& out, std::size_t& pos) const {
        if (!Inside(at)) return false;
        const std::size_t end = End(at);
        out.append(in.substr(pos, end - pos));
        pos = end;
        return true;
    }
    const std::vector<bool>& Marks() const { return inside_; }

private:
    std::vector<bool> inside_;
};

// Text a rule writes, with for each character whether it stands in a string literal of the text
// it was copied from; what the rule inserts is code.
struct Written {
    std::string text;
    std::vector<bool> literal;

    void Copy(std::string_view from, const std::vector<bool>& marks, std::size_t start, std::size_t end) {
        text.append(from.substr(start, end - start));
        literal.insert(literal.end(), marks.begin() + static_cast<std::ptrdiff_t>(start),
                       marks.begin() + static_cast<std::ptrdiff_t>(end));
    }
    void Copy(std::string_view from, const Literals& literals, std::size_t start, std::size_t end) {
        Copy(from, literals.Marks(), start, end);
    }
    void Insert(std::string_view code) {
        text.append(code);
        literal.resize(text.size(), false);
    }
    void Resize(std::size_t size) {
        text.resize(size);
        literal.resize(size);
    }
};

// One line of the text, without its line feed.
struct Line {
    std::string text;
    std::size_t first = 0;         // its first character that is neither a space nor a tab
    bool feed = false;             // a line feed ends it
    Reading start = Reading::Code; // how it begins, from the lines before
};

// The text around the line being rewritten: the input not read yet and, before it, the lines a
// foreach took out of it to look for its body (which may now hold what it inserted).
class Source {
public:
    explicit Source(std::string text) : in_(std::move(text)), lastClosingBrace_(in_.rfind('}')) {}

    // The next line; false at the end of the text.
    bool NextLine(Line& line) {
        if (!ahead_.empty()) {
            const std::size_t end = ahead_.find('\n');
            line.feed = end != npos;
            const std::size_t length = line.feed ? end : ahead_.size();
            line.text.assign(ahead_, 0, length);
            ahead_.erase(0, line.feed ? length + 1 : length);
            if (line.feed) --aheadLines_;
            return true;
        }
        if (next_ >= in_.size()) return false;
        const std::size_t end = in_.find('\n', next_);
        line.feed = end != npos;
        const std::size_t stop = line.feed ? end : in_.size();
        line.text.assign(in_, next_, stop - next_);
        next_ = line.feed ? stop + 1 : stop;
        return true;
    }

    // Takes the next `lines` lines (fewer at the end of the text) into the look-ahead and
    // returns the length they have there, line feeds included.
    std::size_t LookAhead(std::size_t lines) {
        while (aheadLines_ < lines && next_ < in_.size()) {
            const std::size_t end = in_.find('\n', next_);
            const std::size_t stop = end == npos ? in_.size() : end + 1;
            ahead_.append(in_, next_, stop - next_);
            next_ = stop;
            if (end != npos) ++aheadLines_;
        }
        std::size_t length = 0;
        for (std::size_t i = 0; i < lines && length < ahead_.size(); ++i)
            length = std::min(ahead_.find('\n', length), ahead_.size() - 1) + 1;
        return length;
    }
    const std::string& Ahead() const { return ahead_; }
    // A foreach rewrote the first `length` characters of the look-ahead; no line feed came or
    // went.
    void RewriteAhead(std::size_t length, std::string_view text) { ahead_.replace(0, length, text); }

    // Whether a "}" stands in the look-ahead from `pos` on or in the input not read yet.
    bool HasClosingBraceFrom(std::size_t pos) const {
        return ahead_.find('}', pos) != npos || (lastClosingBrace_ != npos && lastClosingBrace_ >= next_);
    }

private:
    std::string in_;
    std::size_t next_ = 0;
    std::size_t lastClosingBrace_;
    std::string ahead_;
    std::size_t aheadLines_ = 0; // the line feeds in ahead_
};

// The first match at or after a position, asked with positions that never go back: what it
// passed over it does not look at again, however many keywords of a line ask.
template <typename Match>
class ForwardSearch {
public:
    explicit ForwardSearch(Match match) : match_(std::move(match)) {}
    std::size_t From(std::size_t from) {
        if (!searched_ || (found_ != npos && found_ < from)) {
            found_ = match_(from);
            searched_ = true;
        }
        return found_;
    }

private:
    Match match_;
    std::size_t found_ = npos;
    bool searched_ = false;
};

// Where the object before the "." at `dot` begins: after the nearest object delimiter outside
// string literals, or at the start of the text.
std::size_t ObjectStart(const Written& out, std::size_t dot) {
    const std::string_view delimiters = kObjectDelimiters;
    std::size_t start = dot;
    while (start > 0 && (out.literal[start - 1] || delimiters.find(out.text[start - 1]) == npos))
        --start;
    return start;
}

// Rule 1: "$name" -> _VAR("name"), "object.$name" -> _VAR(object,"name").
void ExpandVariables(Line& line) {
    const std::string& in = line.text;
    if (in.find('$', line.first) == npos) return;
    const Literals literals(in, line.start);
    Written out;
    out.Copy(in, literals, 0, line.first);
    std::size_t pos = line.first;
    for (;;) {
        const std::size_t dollar = in.find('$', pos);
        if (dollar == npos || dollar + 1 == in.size()) break;
        out.Copy(in, literals, pos, dollar);
        pos = dollar + 1;
        if (literals.Inside(dollar)) {
            out.Copy(in, literals, dollar, pos);
            continue;
        }
        const std::size_t nameEnd = FindOrEnd(in, kNameDelimiters, dollar + 1);
        const std::string_view name = std::string_view(in).substr(dollar + 1, nameEnd - dollar - 1);
        if (!out.text.empty() && out.text.back() == '.') {
            // The object form: everything back to the nearest object delimiter is the object.
            const std::size_t dot = out.text.size() - 1;
            const std::size_t start = ObjectStart(out, dot);
            Written object;
            object.Copy(out.text, out.literal, start, dot);
            out.Resize(start);
            out.Insert("_VAR(");
            out.Copy(object.text, object.literal, 0, object.text.size());
            out.Insert(",\"");
        } else {
            out.Insert("_VAR(\"");
        }
        out.Insert(name);
        out.Insert("\")");
        pos = nameEnd;
    }
    out.Copy(in, literals, pos, in.size());
    line.text = std::move(out.text);
}

// Rules 2 to 4: the whole token `from` -> `to`.
void ReplaceToken(Line& line, std::string_view from, std::string_view to) {
    const std::string& in = line.text;
    if (in.find(from, line.first) == npos) return;
    const Literals literals(in, line.start);
    std::string out(in, 0, line.first);
    std::size_t pos = line.first;
    for (;;) {
        const std::size_t start = in.find_first_not_of(kNameDelimiters, pos);
        if (start == npos) break;
        if (literals.PassOver(in, start, out, pos)) continue;
        const std::size_t end = FindOrEnd(in, kNameDelimiters, start);
        const std::string_view token = std::string_view(in).substr(start, end - start);
        out.append(in, pos, start - pos).append(token == from ? to : token);
        pos = end;
    }
    out.append(in, pos);
    line.text = std::move(out);
}

// Rule 5: "event Object.OnSomething" -> the handler's declaration, filed in the event tables.
void ExpandEventDeclarations(Line& line, vylScriptEventTables* tables) {
    static constexpr std::string_view kKeyword = "event ";
    const std::string& in = line.text;
    if (in.find(kKeyword, line.first) == npos) return;
    const Literals literals(in, line.start);
    std::string out(in, 0, line.first);
    std::size_t pos = line.first;
    for (;;) {
        const std::size_t keyword = in.find(kKeyword, pos);
        if (keyword == npos) break;
        if (literals.PassOver(in, keyword, out, pos)) continue;
        const std::size_t objectStart = keyword + kKeyword.size();
        if (objectStart + 4 > in.size()) break;
        const std::size_t dot = literals.Find(in, '.', objectStart);
        if (dot == npos) break;
        const std::size_t nameEnd = FindOrEnd(in, kNameDelimiters, dot + 1);
        const std::string object = in.substr(objectStart, dot - objectStart);
        const std::string event = in.substr(dot + 1, nameEnd - dot - 1);
        const unsigned id = FindScriptEvent(event);
        out.append(in, pos, keyword - pos);
        pos = nameEnd;
        if (object.empty() || event.empty() || id >= kScriptEventCount) {
            out.append(in, keyword, nameEnd - keyword);
            continue;
        }
        const vylScriptEventInfo* info = GetScriptEventInfo(id);
        const std::string function = "void event_" + object + "_" + event;
        if (tables) (*tables)[id][object] = function + info->keyParams;
        out.append(function).append(info->handlerParams);
    }
    out.append(in, pos);
    line.text = std::move(out);
}

// Rule 6: "foreach (decl in expr)" -> an indexed for loop; at most one a line.
void ExpandForeach(Line& line, Source& source) {
    static constexpr std::string_view kKeyword = "foreach";
    const std::string& in = line.text;
    std::size_t keyword = in.find(kKeyword, line.first);
    if (keyword == npos) return;
    // The header stays on its line (a header copied across lines would be read again as lines
    // of its own, each copy rewritten and copied once more); the body is looked for in the
    // rest of the line and the next few lines.
    const std::size_t aheadLength =
        line.feed ? source.LookAhead(vylScriptPreprocessor::kForeachLookahead) : 0;
    std::string window = in;
    if (line.feed) window.append(1, '\n').append(source.Ahead(), 0, aheadLength);
    const std::string_view view = window;
    const Literals literals(view, line.start);
    const auto first = [view, &literals](char c) {
        return [view, &literals, c](std::size_t from) { return literals.Find(view, c, from); };
    };
    const auto firstNonBlank = [view](std::size_t from) { return view.find_first_not_of(kBlanks, from); };
    ForwardSearch open(first('(')), close(first(')')), semicolon(first(';'));
    ForwardSearch blockOpen(first('{')), blockClose(first('}')), closeAfter(first('}'));
    ForwardSearch declarationStart(firstNonBlank), expressionStart(firstNonBlank);
    // " in " inside the header.
    ForwardSearch inWord([view, &literals](std::size_t from) {
        for (std::size_t at = view.find("in", from); at != npos; at = view.find("in", at + 2))
            if (!literals.Inside(at) && IsBlank(view[at - 1]) && at + 2 < view.size() &&
                IsBlank(view[at + 2]))
                return at;
        return npos;
    });

    for (; keyword != npos; keyword = in.find(kKeyword, keyword + kKeyword.size())) {
        if (literals.Inside(keyword)) continue;
        const std::size_t headerOpen = open.From(keyword);
        const std::size_t headerClose = close.From(keyword);
        if (headerOpen == npos || headerClose == npos || headerClose < headerOpen || headerClose >= in.size())
            continue;

        // A block body opens after the header and before the statement's first ";"; a "{"
        // further on belongs to code after a single-statement body.
        const std::size_t statementEnd = semicolon.From(headerClose);
        const std::size_t bodyOpen = blockOpen.From(keyword);
        const std::size_t bodyClose = blockClose.From(keyword);
        const bool closed =
            bodyClose == npos ? source.HasClosingBraceFrom(aheadLength) : bodyClose >= bodyOpen;
        const bool block = bodyOpen != npos && bodyOpen > headerClose && closed &&
                           (statementEnd == npos || bodyOpen < statementEnd);
        if (!block) {
            const std::size_t braceAfter = closeAfter.From(headerClose);
            if (statementEnd == npos || (braceAfter != npos && braceAfter < statementEnd)) continue;
        }

        const std::size_t inAt = inWord.From(headerOpen + 1);
        if (inAt == npos || inAt >= headerClose) continue;
        const std::size_t declStart = declarationStart.From(headerOpen + 1);
        const std::size_t exprStart = expressionStart.From(inAt + 3);
        if (declStart >= inAt || exprStart == npos || exprStart >= headerClose) continue;

        const std::string declaration = window.substr(declStart, inAt - declStart);
        const std::string expression = window.substr(exprStart, headerClose - exprStart);
        const std::string var = std::string("__i") + static_cast<char>('A' + g_loopCounter++ % 26);
        const std::string header =
            "for (uint " + var + " = 0; " + var + " < (" + expression + ").Length(); ++" + var + ")";
        const std::string fetch = declaration + " = (" + expression + ")[" + var + "];";
        if (block) {
            window.insert(bodyOpen + 1, fetch);
        } else {
            window.insert(statementEnd + 1, "}");
            window.insert(headerClose + 1, "{" + fetch);
        }
        window.replace(keyword, headerClose + 1 - keyword, header);
        // Nothing inserted holds a line feed: the first one still ends the line.
        const std::size_t end = window.find('\n');
        line.text = window.substr(0, end);
        if (line.feed) source.RewriteAhead(aheadLength, std::string_view(window).substr(end + 1));
        return;
    }
}

// A cast rewritten earlier on the line. The text being written holds its operand and its
// closing "))" from `start` to `end`; its opening "(cast<Type>(" joins in front of them only
// when the line is put together, so a chain of casts copies no operand again however long it
// grows.
struct WrittenCast {
    std::size_t start;
    std::size_t end;
    // Its brackets close inside it: a later operand's scan passes over it whole, as over any
    // bracketed group.
    bool closed;
};

// The opening of a written cast: where it goes in the text and its type (in the line's input).
struct CastOpening {
    std::size_t at;
    std::size_t typeStart;
    std::size_t typeEnd;
};

struct CastOperand {
    std::size_t start = 0;
    std::size_t end = 0;
    bool closed = false; // as WrittenCast::closed
};

int DepthStep(char c) {
    if (c == ')' || c == ']' || c == '>') return 1;
    if (c == '(' || c == '[' || c == '<') return -1;
    return 0;
}

// Whether the brackets of text[from, to) outside string literals close within it, read
// backwards as the operand scan reads them.
bool ClosesWithin(std::string_view text, const Literals& literals, std::size_t from, std::size_t to) {
    int depth = 0;
    for (std::size_t i = to; i-- > from;) {
        if (literals.Inside(i)) continue;
        depth += DepthStep(text[i]);
        if (depth < 0) return false;
    }
    return depth == 0;
}

// The operand that ends before `blank` (the blank before "as"), not before `rangeStart`; empty
// when there is none. A cast written earlier that closes within itself is passed over whole;
// one that does not is where the operand stops, as at the range start. The characters of a
// string literal are passed over too: what it holds opens and closes no bracket and neither
// begins nor ends the operand.
CastOperand FindCastOperand(const Written& written, std::size_t blank, std::size_t rangeStart,
                            const std::vector<WrittenCast>& casts) {
    const std::string& text = written.text;
    CastOperand operand;
    std::size_t i = blank;
    while (i > rangeStart && IsBlank(text[i - 1]))
        --i;
    operand.start = operand.end = i;
    if (blank <= rangeStart) return operand;
    int depth = 0;
    int lowest = 0;
    bool begun = false;
    std::size_t unpassed = casts.size();
    while (i > rangeStart) {
        if (unpassed > 0 && casts[unpassed - 1].end == i) {
            const WrittenCast& cast = casts[--unpassed];
            // Below depth 0 the scan would begin the operand inside the cast, at its word
            // "cast": the cast is where it stops instead.
            if (!cast.closed || depth < 0) break;
            i = cast.start;
            continue;
        }
        if (written.literal[i - 1]) {
            --i;
            continue;
        }
        const char c = text[i - 1];
        const int nextDepth = depth + DepthStep(c);
        if (!begun) {
            begun = nextDepth == 0 && !IsBlank(c) &&
                    std::string_view("()[]<>\"").find(c) == std::string_view::npos;
        } else if ((IsBlank(c) && nextDepth == 0) || nextDepth < 0) {
            break;
        }
        depth = nextDepth;
        lowest = std::min(lowest, depth);
        --i;
    }
    operand.start = i;
    operand.closed = depth == 0 && lowest >= 0;
    return operand;
}

// The written text with each cast's opening in front of its operand; where several open at one
// place, the later (outer) one comes first.
std::string PutCastsTogether(const std::string& written, std::string_view in,
                             std::vector<CastOpening> openings) {
    std::vector<std::size_t> order(openings.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&openings](std::size_t a, std::size_t b) {
        return openings[a].at != openings[b].at ? openings[a].at < openings[b].at : a > b;
    });
    std::string text;
    std::size_t from = 0;
    for (const std::size_t index : order) {
        const CastOpening& opening = openings[index];
        text.append(written, from, opening.at - from)
            .append("(cast<")
            .append(in.substr(opening.typeStart, opening.typeEnd - opening.typeStart))
            .append(">(");
        from = opening.at;
    }
    text.append(written, from);
    return text;
}

// Rule 7: "operand as Type" -> (cast<Type>(operand)). An operand may hold casts written before
// it on the line ("x as T as U", "(x as T) as U"), which are never read again.
void ExpandCasts(Line& line) {
    const std::string& in = line.text;
    if (in.find("as", line.first) == npos) return;
    const Literals literals(in, line.start);
    Written out;
    out.Copy(in, literals, 0, line.first);
    std::vector<WrittenCast> casts; // the outermost ones, in the order they stand
    std::vector<CastOpening> openings;
    std::size_t pos = line.first;
    for (;;) {
        const std::size_t as = in.find("as", pos);
        if (as == npos) break;
        out.Copy(in, literals, pos, as);
        pos = as;
        if (as == 0 || literals.Inside(as) || !IsSpaceOrTab(in[as - 1]) || as + 2 >= in.size() ||
            !IsSpaceOrTab(in[as + 2])) {
            out.Copy(in, literals, as, as + 2);
            pos = as + 2;
            continue;
        }
        // The type is on the line of its "as", before the statement's end.
        const std::size_t typeStart = in.find_first_not_of(kBlanks, as + 2);
        if (typeStart == npos || std::string_view(in).substr(0, typeStart + 1).find(';', as) != npos) break;
        const std::size_t typeEnd = FindOrEnd(in, kTypeDelimiters, typeStart);

        const CastOperand operand = FindCastOperand(out, out.text.size() - 1, line.first, casts);
        if (operand.start == operand.end) {
            out.Copy(in, literals, as, as + 2);
            pos = as + 2;
            continue;
        }
        while (!casts.empty() && casts.back().start >= operand.start)
            casts.pop_back();
        out.Resize(operand.end);
        out.Insert("))");
        const bool closed = operand.closed && ClosesWithin(in, literals, typeStart, typeEnd);
        casts.push_back({operand.start, out.text.size(), closed});
        openings.push_back({operand.start, typeStart, typeEnd});
        pos = typeEnd;
    }
    out.Copy(in, literals, pos, in.size());
    line.text = openings.empty() ? std::move(out.text) : PutCastsTogether(out.text, in, std::move(openings));
}

} // namespace

char vylScriptPreprocessor::NextLoopLetter() {
    return static_cast<char>('A' + g_loopCounter.load() % 26);
}

void vylScriptPreprocessor::Preprocess(std::string& text) {
    Source source(std::move(text));
    std::string out;
    Line line;
    Reading reading = Reading::Code;
    while (source.NextLine(line)) {
        // How the next line begins follows from this one as it was written.
        line.start = reading;
        reading = Read(line.text, reading, nullptr);
        line.first = line.text.find_first_not_of(" \t");
        if (line.first != npos) {
            ExpandVariables(line);
            ReplaceToken(line, "Scene", "__SCENE()");
            ReplaceToken(line, "Scene@", "__Scene@");
            ReplaceToken(line, "self", "sender");
            ExpandEventDeclarations(line, tables_);
            ExpandForeach(line, source);
            ExpandCasts(line);
        }
        out += line.text;
        if (line.feed) out += '\n';
    }
    text = std::move(out);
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
