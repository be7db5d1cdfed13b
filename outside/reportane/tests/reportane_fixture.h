// A fixture for the entries of Reportane: the main program's host-services window over an
// organisation, records put into its tables, and the documents the reports open recorded.
#pragma once

#include "libs/tests/host_window_fixture.h"

#include "shared/records/record_fields.h"

#include <cstdint>
#include <string>
#include <vector>

class ReportaneFixture : public HostWindowFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Adds a record to a table of the current process (keyed on field `field`); asserts success.
    static void addProcessRecord(int32_t table, int32_t field, const records::RecordBuffer& record);
    static void addOrgTableRecord(int32_t table, const records::RecordBuffer& record);
    // A process element of the kind with the name, its role, unit and durations (hours).
    static records::RecordBuffer element(int32_t key, const std::string& name, uint8_t kind, int32_t role = 0,
                                         int32_t unit = 0, float elapsed = 0, float working = 0);
    // The file's bytes; empty when there is none.
    static std::string readFile(const std::string& path);
    // The text as the writer writes a run: every byte as a hexadecimal escape.
    static std::string escaped(const std::string& text);

    static std::vector<std::string>& opened();
};
