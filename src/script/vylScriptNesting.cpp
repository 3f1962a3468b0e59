// The nesting measure: one pass over the text with a tokenizer just fine enough to tell code
// from comments and string literals, keeping a stack of bracket levels and what stands open in
// the statement of each.
#include "script/vylScriptNesting.h"

#include <cctype>
#include <cstddef>
#include <vector>

namespace {

constexpr std::size_t npos = std::string_view::npos;

// One bracket level and the chains open in its current statement.
struct Level {
    int statements = 0;  // if, else, while, for and do whose statement has not ended
    int expressions = 0; // conditional operators and assignments of the statement
    bool ended = false;  // a statement ended: the next token starts another, unless it is an else
};

bool IsIdentifierStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool IsIdentifierPart(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) { levels_.emplace_back(); }

    bool Run(vylScriptNesting::Position& tooDeep) {
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == '\n') {
                NewLine(at_ + 1);
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++at_;
            } else if (c == '/' && Next() == '/') {
                SkipTo(text_.find('\n', at_));
            } else if (c == '/' && Next() == '*') {
                const std::size_t end = text_.find("*/", at_ + 2);
                SkipTo(end == npos ? npos : end + 2);
            } else if (!Token(tooDeep)) {
                return false;
            }
        }
        return true;
    }

private:
    char Next() const { return at_ + 1 < text_.size() ? text_[at_ + 1] : '\0'; }

    void NewLine(std::size_t lineStart) {
        ++row_;
        lineStart_ = lineStart;
        at_ = lineStart;
    }

    // Moves to `end` (npos: the end of the text), counting the lines passed.
    void SkipTo(std::size_t end) {
        if (end == npos) end = text_.size();
        for (std::size_t feed = text_.find('\n', at_); feed < end; feed = text_.find('\n', feed + 1)) {
            ++row_;
            lineStart_ = feed + 1;
        }
        at_ = end;
    }

    // A string literal from its opening quote: a heredoc to its closing triple quote, any other
    // to its closing quote (a backslash escapes the next character) or the end of its line.
    void SkipString() {
        const char quote = text_[at_];
        if (quote == '"' && text_.substr(at_, 3) == "\"\"\"") {
            const std::size_t end = text_.find("\"\"\"", at_ + 3);
            SkipTo(end == npos ? npos : end + 3);
            return;
        }
        std::size_t i = at_ + 1;
        while (i < text_.size() && text_[i] != quote && text_[i] != '\n')
            i += text_[i] == '\\' && i + 1 < text_.size() && text_[i + 1] != '\n' ? 2 : 1;
        at_ = i < text_.size() && text_[i] == quote ? i + 1 : i;
    }

    bool TooDeep(vylScriptNesting::Position& tooDeep, std::size_t start, bool templates) {
        tooDeep.row = row_;
        tooDeep.column = static_cast<int>(start - lineStart_) + 1;
        tooDeep.templates = templates;
        return false;
    }

    // A statement or a block ended: its expressions are done, and the next token decides
    // whether its statement chain goes on.
    void EndStatement() {
        Level& level = levels_.back();
        depth_ -= level.expressions;
        level.expressions = 0;
        level.ended = true;
        templates_ = 0;
    }

    // Whether the "=" at `pos` assigns: not ==, !=, <= or >=, while <<= and >>= do.
    bool Assigns(std::size_t pos) const {
        const char before = pos > 0 ? text_[pos - 1] : '\0';
        const char further = pos > 1 ? text_[pos - 2] : '\0';
        if (before == '<' || before == '>') return further == before;
        return before != '!' && before != '=';
    }

    bool Token(vylScriptNesting::Position& tooDeep) {
        const std::size_t start = at_;
        const char c = text_[at_];
        std::string_view word;
        if (c == '"' || c == '\'') {
            SkipString();
        } else if (IsIdentifierStart(c)) {
            while (at_ < text_.size() && IsIdentifierPart(text_[at_]))
                ++at_;
            word = text_.substr(start, at_ - start);
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            while (at_ < text_.size() && (IsIdentifierPart(text_[at_]) || text_[at_] == '.'))
                ++at_;
        } else {
            ++at_;
        }

        Level& level = levels_.back();
        if (level.ended) {
            level.ended = false;
            if (word != "else") {
                depth_ -= level.statements;
                level.statements = 0;
            }
        }
        const std::string_view previous = previous_;
        previous_ = word;

        if (!word.empty()) {
            // "else if" is one level of the chain.
            const bool opens = word == "else" || word == "while" || word == "for" || word == "do" ||
                               (word == "if" && previous != "else");
            if (opens) {
                ++level.statements;
                if (++depth_ > vylScriptNesting::kMaxDepth) return TooDeep(tooDeep, start, false);
            }
            return true;
        }
        switch (c) {
        case '(':
        case '[':
        case '{':
            if (c == '{') templates_ = 0;
            levels_.emplace_back();
            if (++depth_ > vylScriptNesting::kMaxDepth) return TooDeep(tooDeep, start, false);
            break;
        case ')':
        case ']':
        case '}':
            if (levels_.size() > 1) {
                depth_ -= 1 + levels_.back().statements + levels_.back().expressions;
                levels_.pop_back();
            }
            if (c == '}') EndStatement();
            break;
        case ';':
            EndStatement();
            break;
        case '?':
            ++level.expressions;
            if (++depth_ > vylScriptNesting::kMaxDepth) return TooDeep(tooDeep, start, false);
            break;
        case '=':
            if (at_ < text_.size() && text_[at_] == '=') {
                ++at_; // ==
            } else if (Assigns(start)) {
                ++level.expressions;
                if (++depth_ > vylScriptNesting::kMaxDepth) return TooDeep(tooDeep, start, false);
            }
            break;
        case '<':
            if ((previous == "array" || previous == "cast") &&
                ++templates_ > vylScriptNesting::kMaxTemplateDepth)
                return TooDeep(tooDeep, start, true);
            break;
        case '>':
            if (templates_ > 0) --templates_;
            break;
        default:
            break;
        }
        return true;
    }

    std::string_view text_;
    std::size_t at_ = 0;
    int row_ = 1;
    std::size_t lineStart_ = 0;
    std::vector<Level> levels_;
    int depth_ = 0;             // bracket levels and every level's open chains
    int templates_ = 0;         // template types open in the current statement
    std::string_view previous_; // the word before the token, empty after any other token
};

} // namespace

bool vylScriptNesting::Check(std::string_view text, Position& tooDeep) {
    return Scanner(text).Run(tooDeep);
}
