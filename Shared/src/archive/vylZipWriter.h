// A zip archive built in memory over libzip: entries in the order given, each stamped with a
// time and either deflated or stored (pictures that are compressed already). The bytes are
// handed back whole, so the caller decides how they reach the disk.
#pragma once

#include <ctime>
#include <string>
#include <vector>

class vylZipWriter {
public:
    struct Entry {
        std::string name;
        std::string data;
        bool deflate = true;
    };

    // False with libzip's reason in `why`.
    static bool Build(const std::vector<Entry>& entries, std::time_t when, std::string& zip,
                      std::string& why);
};
