// An organisation for the usage search: a role used by three tasks, organisation units, an
// application, and two saved processes whose elements and process records refer to them.
#pragma once

#include "libs/tests/host_window_fixture.h"

#include "shared/hostclient/host_client.h"

#include <cstdint>
#include <string>
#include <vector>

class AdminFixture : public HostWindowFixture {
protected:
    void SetUp() override;

    // Keys of the fixture's objects.
    static constexpr int32_t kClerk = 7;    // role, used by tasks 21, 22, 23 and element 5 of "Order Handling"
    static constexpr int32_t kSpare = 9;    // role nothing uses
    static constexpr int32_t kIdle = 10;    // role nothing uses
    static constexpr int32_t kLedger = 8;   // application, used by element 6 (an SM task)
    static constexpr int32_t kSales = 3;    // organisation unit in fields 31 and 33 of "Order Handling"
    static constexpr int32_t kUnused = 4;   // organisation unit nothing uses
    static constexpr int32_t kInvoice = 12; // phi, used three times in "Invoice Run"

    void addRecord(int32_t table, std::vector<uint8_t> record);
    static std::vector<uint8_t> Named(size_t size, int32_t key, size_t nameAt, const std::string& name);
    // The table's records of that size, in key order.
    std::vector<std::vector<uint8_t>> records(int32_t table, size_t size);

    int32_t orderHandling_ = 0;
    int32_t invoiceRun_ = 0;
    HostServiceClient client_;
};
