// The program's command line as the system gave it: bytes, which on Linux are the file names
// themselves. The toolkit's own copy goes through the current locale's converter, which drops
// an argument it cannot convert (any non-ASCII name under the "C" locale), so the entry point
// keeps the original here. Also which argument names the content, and the content archive's
// default name.
#pragma once

#include <string>
#include <vector>

namespace host {

class CommandLine {
public:
    // Called by the entry point (or a test) before the application starts.
    static void Set(int argc, const char* const* argv);
    // The program path first, then the arguments; empty until Set.
    static const std::vector<std::string>& Get();
};

// The argument that names the content: the first after the program's path that is not the
// debug switch (a lone switch is a switch, not an archive); null when there is none.
const std::string* ContentArgument(const std::vector<std::string>& arguments);

// The archive the player plays when it is given none: the text of the "ARCHIVE" resource up to
// its first NUL, else the program's file name without folder and extension; with ".vyp".
std::string DefaultArchiveName(const std::string& programPath);

} // namespace host
