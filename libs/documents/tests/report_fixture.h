// Report data files and notes files for the tests and the fuzz harness's seeds: a process record
// with its counts, and records placed at the offsets the main program's writer uses.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class ReportFixture {
public:
    // Record sizes and process-record count offsets, as the file stores them.
    static constexpr size_t kTask = 1421, kPhiLink = 1212, kResource = 517, kDecision = 564, kChoice = 516,
                            kObject = 988, kExternal = 516, kEntity = 262, kGoTo = 271, kPhi = 549, kMedium = 249;

    explicit ReportFixture(const std::string& processName, const std::string& type = "Business Process")
        : process_(372, '\0') {
        i32(process_, 0, 1);
        text(process_, 4, processName);
        text(process_, 240, type);
    }

    static void i32(std::string& record, size_t offset, int32_t value) {
        for (int i = 0; i < 4; ++i) record[offset + i] = static_cast<char>((static_cast<uint32_t>(value) >> (8 * i)) & 0xFF);
    }
    static void f32(std::string& record, size_t offset, float value) {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        i32(record, offset, static_cast<int32_t>(bits));
    }
    static void text(std::string& record, size_t offset, const std::string& value) {
        std::memcpy(&record[offset], value.data(), value.size());
    }
    static std::string record(size_t size, int32_t code, const std::string& name) {
        std::string r(size, '\0');
        i32(r, 0, code);
        text(r, 4, name);
        return r;
    }

    void count(size_t offset, int32_t value) { i32(process_, offset, value); }
    std::string& process() { return process_; }
    // Appends records in file order; the caller keeps the counts right (or wrong, on purpose).
    void add(const std::string& bytes) { body_ += bytes; }

    std::string bytes() const { return std::string(372, '\xF5') + process_ + body_; }

    // Notes entries each ended by 0xF5.
    static std::string notes(const std::vector<std::string>& entries) {
        std::string out;
        for (const std::string& e : entries) out += e + '\xF5';
        return out;
    }

private:
    std::string process_;
    std::string body_;
};
