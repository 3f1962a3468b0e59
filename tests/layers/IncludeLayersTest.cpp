// The floors of the code: every #include of engine/, src/ and Shared/src/ is read against the
// committed table layers.txt (which area may include which), and one that points up a floor or
// sideways into an area not named fails, as does an outside library's header included outside
// the areas that wrap it, or a quoted include that two include roots could both resolve. The
// table itself has no cycle and names only folders that exist. A scratch tree shows the checks
// find what they must.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Where the sources live, and the folders an include is looked up in after the including
// file's own folder, in the order the compiler sees them.
const char* const kCheckedFolders[] = {"engine", "src", "Shared/src"};
const char* const kIncludeRoots[] = {"Shared/src", "src", "engine"};

// The table: for each area the areas it names and the outside header prefixes it may include.
class LayerTable {
public:
    // False (with the reason) when the file cannot be read or a line names an unknown area.
    bool Load(const fs::path& file, std::string& error) {
        areas_.clear();
        std::ifstream in(file);
        if (!in) {
            error = "cannot read " + file.string();
            return false;
        }
        std::string line;
        while (std::getline(in, line)) {
            line = line.substr(0, line.find('#'));
            const std::size_t colon = line.find(':');
            if (colon == std::string::npos) {
                if (line.find_first_not_of(" \t\r") != std::string::npos) {
                    error = "a line without a colon: " + line;
                    return false;
                }
                continue;
            }
            std::istringstream names(line.substr(colon + 1));
            Area& area = areas_[Trim(line.substr(0, colon))];
            for (std::string name; names >> name;)
                (name[0] == '<' ? area.headers : area.below).push_back(name.substr(name[0] == '<' ? 1 : 0));
        }
        for (const auto& [name, area] : areas_)
            for (const std::string& below : area.below)
                if (!areas_.count(below)) {
                    error = name + " names an unknown area " + below;
                    return false;
                }
        return true;
    }

    // The longest area the path starts with; empty when none does.
    std::string AreaOf(const std::string& path) const {
        std::string best;
        for (const auto& entry : areas_) {
            const std::string& name = entry.first;
            const bool inside = path.compare(0, name.size(), name) == 0 && path.size() > name.size() &&
                                path[name.size()] == '/';
            if (inside && name.size() > best.size()) best = name;
        }
        return best;
    }

    // The area itself and every area below it, through the areas it names.
    bool MayInclude(const std::string& from, const std::string& to) const {
        std::set<std::string> seen{from};
        std::vector<std::string> open{from};
        while (!open.empty()) {
            const std::string area = open.back();
            open.pop_back();
            if (area == to) return true;
            for (const std::string& below : areas_.at(area).below)
                if (seen.insert(below).second) open.push_back(below);
        }
        return false;
    }

    // Whether some area wraps the outside header, and whether `from` is one that does (no area
    // inherits an outside library from the floors below it).
    bool IsWrapped(const std::string& header) const { return !WrapperOf(header).empty(); }
    bool Wraps(const std::string& from, const std::string& header) const {
        const std::string prefix = WrapperOf(header);
        for (const std::string& own : areas_.at(from).headers)
            if (own == prefix) return true;
        return false;
    }

    // The areas that are no folder under the top of the tree.
    std::vector<std::string> MissingFolders(const fs::path& top) const {
        std::vector<std::string> missing;
        for (const auto& entry : areas_)
            if (!fs::is_directory(top / entry.first)) missing.push_back(entry.first);
        return missing;
    }

    // One cycle of the table, as "a -> b -> a"; empty when it has none.
    std::string FindCycle() const {
        std::map<std::string, int> state; // 1: on the current path, 2: done
        std::vector<std::string> path;
        std::string cycle;
        const std::function<bool(const std::string&)> visit = [&](const std::string& area) {
            state[area] = 1;
            path.push_back(area);
            for (const std::string& below : areas_.at(area).below) {
                if (state[below] == 1) {
                    const auto start = std::find(path.begin(), path.end(), below);
                    for (auto it = start; it != path.end(); ++it)
                        cycle += *it + " -> ";
                    cycle += below;
                    return true;
                }
                if (state[below] == 0 && visit(below)) return true;
            }
            path.pop_back();
            state[area] = 2;
            return false;
        };
        for (const auto& entry : areas_)
            if (state[entry.first] == 0 && visit(entry.first)) return cycle;
        return {};
    }

private:
    struct Area {
        std::vector<std::string> below;
        std::vector<std::string> headers;
    };

    static std::string Trim(const std::string& text) {
        const std::size_t first = text.find_first_not_of(" \t");
        const std::size_t last = text.find_last_not_of(" \t\r");
        return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    }

    std::string WrapperOf(const std::string& header) const {
        for (const auto& entry : areas_)
            for (const std::string& prefix : entry.second.headers)
                if (header.compare(0, prefix.size(), prefix) == 0) return prefix;
        return {};
    }

    std::map<std::string, Area> areas_;
};

struct Include {
    std::string header;
    bool angled = false;
    int line = 0;
};

std::vector<Include> IncludesOf(const fs::path& file) {
    std::vector<Include> includes;
    std::ifstream in(file);
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        std::istringstream words(text);
        std::string hash, rest;
        words >> hash;
        if (hash == "#") words >> hash, hash = "#" + hash;
        if (hash != "#include" || !(words >> rest) || rest.size() < 2) continue;
        const char close = rest[0] == '<' ? '>' : rest[0] == '"' ? '"' : 0;
        const std::size_t end = close ? rest.find(close, 1) : std::string::npos;
        if (end == std::string::npos) continue;
        includes.push_back({rest.substr(1, end - 1), rest[0] == '<', number});
    }
    return includes;
}

// The file a quoted include names, relative to the top of the tree; empty when it is not
// part of the tree (a generated or outside header).
std::string Resolve(const fs::path& top, const std::string& from, const std::string& header) {
    std::vector<fs::path> folders{fs::path(from).parent_path()};
    for (const char* root : kIncludeRoots)
        folders.emplace_back(root);
    for (const fs::path& folder : folders) {
        const fs::path candidate = (folder / header).lexically_normal();
        if (fs::is_regular_file(top / candidate)) return candidate.generic_string();
    }
    return {};
}

// The include roots under which the quoted header names a file.
std::vector<std::string> RootsHolding(const fs::path& top, const std::string& header) {
    std::vector<std::string> roots;
    for (const char* root : kIncludeRoots)
        if (fs::is_regular_file(top / root / header)) roots.push_back(root);
    return roots;
}

// One line per include that breaks the table, as "file:line: ...".
std::vector<std::string> FindBrokenIncludes(const fs::path& top, const LayerTable& table) {
    std::vector<std::string> broken;
    for (const char* folder : kCheckedFolders) {
        if (!fs::is_directory(top / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(top / folder)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
            const std::string file = fs::relative(entry.path(), top).generic_string();
            const std::string area = table.AreaOf(file);
            if (area.empty()) {
                broken.push_back(file + ": belongs to no area of layers.txt");
                continue;
            }
            for (const Include& include : IncludesOf(entry.path())) {
                const std::string where = file + ":" + std::to_string(include.line) + ": ";
                if (include.angled) {
                    if (table.IsWrapped(include.header) && !table.Wraps(area, include.header))
                        broken.push_back(where + "<" + include.header + "> is not for " + area);
                    continue;
                }
                const std::vector<std::string> roots = RootsHolding(top, include.header);
                if (roots.size() > 1)
                    broken.push_back(where + "\"" + include.header + "\" resolves under both " + roots[0] +
                                     " and " + roots[1]);
                const std::string target = Resolve(top, file, include.header);
                if (target.empty()) continue;
                const std::string targetArea = table.AreaOf(target);
                if (targetArea.empty() || !table.MayInclude(area, targetArea))
                    broken.push_back(where + "\"" + include.header + "\": " + area + " may not include " +
                                     (targetArea.empty() ? target : targetArea));
            }
        }
    }
    return broken;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

TEST(IncludeLayers, NoIncludePointsUpAFloor) {
    const fs::path top = VYL_SOURCE_DIR;
    LayerTable table;
    std::string error;
    ASSERT_TRUE(table.Load(top / "layers.txt", error)) << error;
    const std::vector<std::string> broken = FindBrokenIncludes(top, table);
    EXPECT_TRUE(broken.empty()) << Joined(broken);
}

TEST(IncludeLayers, TheTableHasNoCycleAndNamesOnlyFoldersThatExist) {
    const fs::path top = VYL_SOURCE_DIR;
    LayerTable table;
    std::string error;
    ASSERT_TRUE(table.Load(top / "layers.txt", error)) << error;
    EXPECT_EQ(table.FindCycle(), "");
    EXPECT_EQ(table.MissingFolders(top), std::vector<std::string>{});
}

TEST(IncludeLayers, TheCheckFindsIncludesUpAFloorAndOutsideHeadersOutOfPlace) {
    test::ScopedWorkDir dir;
    const fs::path top = dir.Path();
    const auto write = [&top](const std::string& path, const std::string& text) {
        fs::create_directories((top / path).parent_path());
        test::WriteFile((top / path).string(), text);
    };
    write("layers.txt", "engine/core: <zlib\n"
                        "engine/render: engine/core\n"
                        "engine/scene: engine/render # a comment\n"
                        "src/story: engine/scene\n"
                        "src/host: src/story\n");
    write("engine/core/qrLow.h", "#include <string>\n#include <zlib.h>\n");
    write("engine/render/qrMid.h", "#include \"core/qrLow.h\"\n#include \"scene/qrTop.h\"\n");
    write("engine/render/qrMid.cpp", "#include \"qrMid.h\"\n#include <zlib.h>\n");
    write("engine/scene/qrTop.h", "#  include \"core/qrLow.h\"\n#include \"story/Story.h\"\n");
    write("src/story/Story.h",
          "#include \"scene/qrTop.h\"\n#include \"host/Host.h\"\n#include \"gen/Made.h\"\n");
    write("src/host/Host.h", "#include \"story/Story.h\"\n#include \"core/qrLow.h\"\n");
    write("src/tools/Stray.cpp", "\n");
    // "core/qrTwin.h" under src/ and engine/: an include of it could mean either file.
    write("engine/core/qrTwin.h", "\n");
    write("src/core/qrTwin.h", "\n");
    write("src/host/Twice.cpp", "#include \"core/qrTwin.h\"\n");

    LayerTable table;
    std::string error;
    ASSERT_TRUE(table.Load(top / "layers.txt", error)) << error;
    std::vector<std::string> broken = FindBrokenIncludes(top, table);
    std::sort(broken.begin(), broken.end());
    EXPECT_EQ(broken,
              (std::vector<std::string>{
                  "engine/render/qrMid.cpp:2: <zlib.h> is not for engine/render",
                  "engine/render/qrMid.h:2: \"scene/qrTop.h\": engine/render may not include engine/scene",
                  "engine/scene/qrTop.h:2: \"story/Story.h\": engine/scene may not include src/story",
                  "src/core/qrTwin.h: belongs to no area of layers.txt",
                  "src/host/Twice.cpp:1: \"core/qrTwin.h\" resolves under both src and engine",
                  "src/host/Twice.cpp:1: \"core/qrTwin.h\": src/host may not include src/core/qrTwin.h",
                  "src/story/Story.h:2: \"host/Host.h\": src/story may not include src/host",
                  "src/tools/Stray.cpp: belongs to no area of layers.txt",
              }));
    EXPECT_EQ(table.FindCycle(), "");
    EXPECT_EQ(table.MissingFolders(top), std::vector<std::string>{});

    // A floor that names one above it closes a cycle; a floor without a folder is found.
    write("layers.txt", "engine/core:\n"
                        "engine/render: engine/core src/host\n"
                        "src/story: engine/render\n"
                        "src/host: src/story\n"
                        "src/gone: engine/core\n");
    ASSERT_TRUE(table.Load(top / "layers.txt", error)) << error;
    EXPECT_EQ(table.FindCycle(), "engine/render -> src/host -> src/story -> engine/render");
    EXPECT_EQ(table.MissingFolders(top), std::vector<std::string>{"src/gone"});

    write("layers.txt", "engine/core: engine/nowhere\n");
    EXPECT_FALSE(table.Load(top / "layers.txt", error));
    EXPECT_EQ(error, "engine/core names an unknown area engine/nowhere");
}

} // namespace
