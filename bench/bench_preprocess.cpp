// What the script preprocessor costs on one long line against the same terms written one
// statement a line (the shape authors write): variables, the scene, self, casts and strings,
// 20,000 terms either way. A story's scripts are outside input; a ratio near 1 means the cost
// follows the length of the text, whatever the length of its lines: past 1.5 a long line costs
// more than its text. Rounds of both alternate, over the bench's time.
#include <chrono>
#include <cstdio>
#include <string>

#include "BenchTiming.h"
#include "script/vylScriptPreprocessor.h"

namespace {

constexpr int kTerms = 20000;

std::string Term(int i) {
    const std::string n = std::to_string(i);
    return "$v" + n + " + self.w + Scene.GetObject(\"o" + n + "\") as Image + o.$h";
}

std::string OneLine() {
    std::string text = "total = 0";
    for (int i = 0; i < kTerms; ++i)
        text += " + " + Term(i);
    return text + ";\n";
}

std::string LineEach() {
    std::string text;
    for (int i = 0; i < kTerms; ++i)
        text += "total += " + Term(i) + ";\n";
    return text;
}

double TimePreprocess(const std::string& text) {
    vylScriptEventTables tables;
    std::string copy = text;
    const auto start = std::chrono::steady_clock::now();
    vylScriptPreprocessor(&tables).Preprocess(copy);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main() {
    const std::string longLine = OneLine();
    const std::string lines = LineEach();
    SettledRatio measured;
    const bool ok = SettleRatio(
        "preprocess",
        [&](RoundFigures& round) {
            round.player = TimePreprocess(longLine);
            round.floor = TimePreprocess(lines);
            return true;
        },
        RoundLimits{}, measured);
    if (!ok) return 1;
    std::printf(
        "bench preprocess: ratio %.3f (%d script terms on one line against one a line, %.3f ms vs %.3f "
        "ms, %s), target ≤ 1.5\n",
        measured.ratio, kTerms, measured.player, measured.floor, measured.Rounds().c_str());
    return 0;
}
