// The script preprocessor's rules. The text is read once, line by line: each line is taken into
// a buffer of its own, every rule rewrites that buffer from its start to its end into a new one
// (so a rule never reads its own output), and the line is appended to the result. Beyond its
// line a rule looks only for the inside-string test (the quotes up to the next ";", known for
// the whole input from one pass) and, for a foreach, for its body a few lines ahead.
#include "script/vylScriptPreprocessor.h"

#include <algorithm>
#include <atomic>
#include <optional>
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

// One line of the text, without its line feed.
struct Line {
    std::string text;
    std::size_t first = 0; // its first character that is neither a space nor a tab
    bool feed = false;     // a line feed ends it
};

// The text around the line being rewritten: the input not read yet and, before it, the lines a
// foreach took out of it to look for its body (which may now hold what it inserted).
class Source {
public:
    explicit Source(std::string text) : in_(std::move(text)), oddToSemicolon_(in_.size() + 1, false) {
        for (std::size_t i = in_.size(); i-- > 0;)
            oddToSemicolon_[i] = in_[i] != ';' && (oddToSemicolon_[i + 1] != (in_[i] == '"'));
        lastClosingBrace_ = in_.rfind('}');
    }

    // The next line; false at the end of the text.
    bool NextLine(Line& line) {
        tailInsideString_.reset();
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
    void RewriteAhead(std::size_t length, std::string_view text) {
        ahead_.replace(0, length, text);
        tailInsideString_.reset();
    }

    // Whether the double quotes after the line, up to the next ";", are odd in number.
    bool TailInsideString() {
        if (!tailInsideString_) {
            const std::size_t semicolon = ahead_.find(';');
            const auto quotes = std::count(
                ahead_.begin(), semicolon == npos ? ahead_.end() : ahead_.begin() + semicolon, '"');
            tailInsideString_ = (quotes % 2 == 1) != (semicolon == npos && oddToSemicolon_[next_]);
        }
        return *tailInsideString_;
    }

    // Whether a "}" stands in the look-ahead from `pos` on or in the input not read yet.
    bool HasClosingBraceFrom(std::size_t pos) const {
        return ahead_.find('}', pos) != npos || (lastClosingBrace_ != npos && lastClosingBrace_ >= next_);
    }

private:
    std::string in_;
    std::size_t next_ = 0;
    // Whether the double quotes from a position of the input up to the next ";" are odd.
    std::vector<bool> oddToSemicolon_;
    std::size_t lastClosingBrace_ = npos;
    std::string ahead_;
    std::size_t aheadLines_ = 0; // the line feeds in ahead_
    std::optional<bool> tailInsideString_;
};

// The inside-string test at every position of a line: an odd number of double quotes from the
// position up to the next ";", on the line or after it.
class QuoteParity {
public:
    QuoteParity(std::string_view line, bool tailInsideString) : odd_(line.size() + 1, false) {
        odd_[line.size()] = tailInsideString;
        for (std::size_t i = line.size(); i-- > 0;)
            odd_[i] = line[i] != ';' && (odd_[i + 1] != (line[i] == '"'));
    }
    bool IsInsideScriptString(std::size_t pos) const { return odd_[pos]; }

private:
    std::vector<bool> odd_;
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

// Rule 1: "$name" -> _VAR("name"), "object.$name" -> _VAR(object,"name").
void ExpandVariables(Line& line, Source& source) {
    const std::string& in = line.text;
    if (in.find('$', line.first) == npos) return;
    const QuoteParity quotes(in, source.TailInsideString());
    std::string out(in, 0, line.first);
    std::size_t pos = line.first;
    for (;;) {
        const std::size_t dollar = in.find('$', pos);
        if (dollar == npos || dollar + 1 == in.size()) break;
        out.append(in, pos, dollar - pos);
        pos = dollar + 1;
        if (quotes.IsInsideScriptString(dollar)) {
            out += '$';
            continue;
        }
        const std::size_t nameEnd = FindOrEnd(in, kNameDelimiters, dollar + 1);
        const std::string_view name = std::string_view(in).substr(dollar + 1, nameEnd - dollar - 1);
        if (!out.empty() && out.back() == '.') {
            // The object form: everything back to the nearest object delimiter is the object.
            const std::size_t dot = out.size() - 1;
            const std::size_t delimiter = dot == 0 ? npos : out.find_last_of(kObjectDelimiters, dot - 1);
            const std::size_t start = delimiter == npos ? 0 : delimiter + 1;
            const std::string object = out.substr(start, dot - start);
            out.resize(start);
            out.append("_VAR(").append(object).append(",\"").append(name).append("\")");
        } else {
            out.append("_VAR(\"").append(name).append("\")");
        }
        pos = nameEnd;
    }
    out.append(in, pos);
    line.text = std::move(out);
}

// Rules 2 to 4: the whole token `from` -> `to`.
void ReplaceToken(Line& line, Source& source, std::string_view from, std::string_view to) {
    const std::string& in = line.text;
    if (in.find(from, line.first) == npos) return;
    const QuoteParity quotes(in, source.TailInsideString());
    std::string out(in, 0, line.first);
    std::size_t pos = line.first;
    for (;;) {
        const std::size_t start = in.find_first_not_of(kNameDelimiters, pos);
        // Past an opening quote nothing on this line is code the rule may trust.
        if (start == npos || quotes.IsInsideScriptString(start)) break;
        const std::size_t end = FindOrEnd(in, kNameDelimiters, start);
        const std::string_view token = std::string_view(in).substr(start, end - start);
        out.append(in, pos, start - pos).append(token == from ? to : token);
        pos = end;
    }
    out.append(in, pos);
    line.text = std::move(out);
}

// Rule 5: "event Object.OnSomething" -> the handler's declaration, filed in the event tables.
void ExpandEventDeclarations(Line& line, Source& source, vylScriptEventTables* tables) {
    static constexpr std::string_view kKeyword = "event ";
    const std::string& in = line.text;
    if (in.find(kKeyword, line.first) == npos) return;
    const QuoteParity quotes(in, source.TailInsideString());
    std::string out(in, 0, line.first);
    std::size_t pos = line.first;
    for (;;) {
        const std::size_t keyword = in.find(kKeyword, pos);
        if (keyword == npos) break;
        const std::size_t objectStart = keyword + kKeyword.size();
        if (objectStart + 4 > in.size()) break;
        const std::size_t dot = in.find('.', objectStart);
        if (dot == npos) break;
        const std::size_t nameEnd = FindOrEnd(in, kNameDelimiters, dot + 1);
        const std::string object = in.substr(objectStart, dot - objectStart);
        const std::string event = in.substr(dot + 1, nameEnd - dot - 1);
        const unsigned id = FindScriptEvent(event);
        out.append(in, pos, keyword - pos);
        pos = nameEnd;
        if (object.empty() || event.empty() || quotes.IsInsideScriptString(keyword) ||
            id >= kScriptEventCount) {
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
    const QuoteParity quotes(in, source.TailInsideString());
    // The header stays on its line (a header copied across lines would be read again as lines
    // of its own, each copy rewritten and copied once more); the body is looked for in the
    // rest of the line and the next few lines.
    const std::size_t aheadLength =
        line.feed ? source.LookAhead(vylScriptPreprocessor::kForeachLookahead) : 0;
    std::string window = in;
    if (line.feed) window.append(1, '\n').append(source.Ahead(), 0, aheadLength);
    const std::string_view view = window;
    const auto first = [view](char c) { return [view, c](std::size_t from) { return view.find(c, from); }; };
    const auto firstNonBlank = [view](std::size_t from) { return view.find_first_not_of(kBlanks, from); };
    ForwardSearch open(first('(')), close(first(')')), semicolon(first(';'));
    ForwardSearch blockOpen(first('{')), blockClose(first('}')), closeAfter(first('}'));
    ForwardSearch declarationStart(firstNonBlank), expressionStart(firstNonBlank);
    // " in " inside the header.
    ForwardSearch inWord([view](std::size_t from) {
        for (std::size_t at = view.find("in", from); at != npos; at = view.find("in", at + 2))
            if (IsBlank(view[at - 1]) && at + 2 < view.size() && IsBlank(view[at + 2])) return at;
        return npos;
    });

    for (; keyword != npos; keyword = in.find(kKeyword, keyword + kKeyword.size())) {
        if (quotes.IsInsideScriptString(keyword)) return;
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
    // Its brackets close and its quotes pair up inside it: a later operand's scan passes over
    // it whole, as over any bracketed group.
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

// Whether brackets close and quotes pair up within the text read backwards, as the operand
// scan reads it.
bool ClosesWithin(std::string_view text) {
    int depth = 0;
    for (std::size_t i = text.size(); i-- > 0;) {
        depth += DepthStep(text[i]);
        if (depth < 0) return false;
    }
    return depth == 0 && std::count(text.begin(), text.end(), '"') % 2 == 0;
}

// The operand that ends before `blank` (the blank before "as"), not before `rangeStart`; empty
// when there is none. A cast written earlier that closes within itself is passed over whole;
// one that does not is where the operand stops, as at the range start.
CastOperand FindCastOperand(const std::string& text, std::size_t blank, std::size_t rangeStart,
                            const std::vector<WrittenCast>& casts) {
    CastOperand operand;
    std::size_t i = blank;
    while (i > rangeStart && IsBlank(text[i - 1]))
        --i;
    operand.start = operand.end = i;
    if (blank <= rangeStart) return operand;
    int depth = 0;
    int lowest = 0;
    int quotes = 0;
    bool begun = false;
    std::size_t unpassed = casts.size();
    // Depth counts brackets even inside quotes, as the authoring tool did; only the tests
    // for where the operand begins and ends wait for the quotes to close.
    while (i > rangeStart) {
        if (unpassed > 0 && casts[unpassed - 1].end == i) {
            const WrittenCast& cast = casts[--unpassed];
            // Below depth 0 outside quotes the scan would begin the operand inside the cast,
            // at its word "cast": the cast is where it stops instead.
            if (!cast.closed || (depth < 0 && quotes % 2 == 0)) break;
            i = cast.start;
            continue;
        }
        const char c = text[i - 1];
        const int nextDepth = depth + DepthStep(c);
        const int nextQuotes = quotes + (c == '"' ? 1 : 0);
        if (nextQuotes % 2 == 0) {
            if (!begun) {
                begun = nextDepth == 0 && !IsBlank(c) &&
                        std::string_view("()[]<>\"").find(c) == std::string_view::npos;
            } else if ((IsBlank(c) && nextDepth == 0) || nextDepth < 0) {
                break;
            }
        }
        depth = nextDepth;
        quotes = nextQuotes;
        lowest = std::min(lowest, depth);
        --i;
    }
    operand.start = i;
    operand.closed = depth == 0 && lowest >= 0 && quotes % 2 == 0;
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
void ExpandCasts(Line& line, Source& source) {
    const std::string& in = line.text;
    if (in.find("as", line.first) == npos) return;
    const QuoteParity quotes(in, source.TailInsideString());
    std::string out(in, 0, line.first);
    std::vector<WrittenCast> casts; // the outermost ones, in the order they stand
    std::vector<CastOpening> openings;
    std::size_t pos = line.first;
    for (;;) {
        const std::size_t as = in.find("as", pos);
        if (as == npos) break;
        out.append(in, pos, as - pos);
        pos = as;
        if (as == 0 || quotes.IsInsideScriptString(as) || !IsSpaceOrTab(in[as - 1]) || as + 2 >= in.size() ||
            !IsSpaceOrTab(in[as + 2])) {
            out += "as";
            pos = as + 2;
            continue;
        }
        // The type is on the line of its "as", before the statement's end.
        const std::size_t typeStart = in.find_first_not_of(kBlanks, as + 2);
        if (typeStart == npos || std::string_view(in).substr(0, typeStart + 1).find(';', as) != npos) break;
        const std::size_t typeEnd = FindOrEnd(in, kTypeDelimiters, typeStart);

        const CastOperand operand = FindCastOperand(out, out.size() - 1, line.first, casts);
        if (operand.start == operand.end) {
            out += "as";
            pos = as + 2;
            continue;
        }
        while (!casts.empty() && casts.back().start >= operand.start)
            casts.pop_back();
        out.resize(operand.end);
        out += "))";
        const bool closed =
            operand.closed && ClosesWithin(std::string_view(in).substr(typeStart, typeEnd - typeStart));
        casts.push_back({operand.start, out.size(), closed});
        openings.push_back({operand.start, typeStart, typeEnd});
        pos = typeEnd;
    }
    out.append(in, pos);
    line.text = openings.empty() ? std::move(out) : PutCastsTogether(out, in, std::move(openings));
}

} // namespace

char vylScriptPreprocessor::NextLoopLetter() {
    return static_cast<char>('A' + g_loopCounter.load() % 26);
}

void vylScriptPreprocessor::Preprocess(std::string& text) {
    Source source(std::move(text));
    std::string out;
    Line line;
    while (source.NextLine(line)) {
        line.first = line.text.find_first_not_of(" \t");
        if (line.first != npos) {
            ExpandVariables(line, source);
            ReplaceToken(line, source, "Scene", "__SCENE()");
            ReplaceToken(line, source, "Scene@", "__Scene@");
            ReplaceToken(line, source, "self", "sender");
            ExpandEventDeclarations(line, source, tables_);
            ExpandForeach(line, source);
            ExpandCasts(line, source);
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
