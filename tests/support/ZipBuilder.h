// Zip archives made in memory for tests: entries written by libzip, then helpers that damage
// the bytes on purpose (rename entries past what libzip allows, forge stated sizes and CRCs).
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace test {

class ZipBuilder {
public:
    // Deflated unless `store`; names are written as given (libzip refuses only duplicates).
    ZipBuilder& Add(const std::string& name, const std::string& data, bool store = false);
    // The archive's bytes; empty when libzip failed (the test then fails on its content).
    std::string Bytes() const;

private:
    struct Entry {
        std::string name;
        std::string data;
        bool store = false;
    };
    std::vector<Entry> entries_;
};

// `bytes` with every occurrence of `from` replaced by `to` (the same length).
std::string Patched(std::string bytes, const std::string& from, const std::string& to);
// `bytes` with the uncompressed size, or the CRC, that the local and central headers of the
// entry `name` state replaced by `value`.
std::string WithStatedSize(std::string bytes, const std::string& name, std::uint32_t value);
std::string WithStatedCrc(std::string bytes, const std::string& name, std::uint32_t value);
// `bytes` with the byte at `offset` of the local header (`central` false) or of the central
// header of the entry `name` set to `value`.
std::string WithHeaderByte(std::string bytes, const std::string& name, bool central, std::size_t offset,
                           char value);

} // namespace test
