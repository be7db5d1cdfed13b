/*
 * Reads the organisation's currency and the resources from the host's tables and turns resource
 * costs into base-currency amounts per second and per use. The base currency has to be loaded
 * first, because its rate divides each resource's costs. Resources gather in the view's list,
 * where entry 0 of a resource stands for the whole and the other entries for single units.
 * Dropping unused resources belongs after the elements have marked the entries they demand; run
 * earlier, it would drop resources that are still needed.
 */
#include "libs/simulation/sim_loading.h"

#include "libs/simulation/sim_calendar.h"
#include "libs/simulation/sim_resources.h"
#include "libs/simulation/sim_view.h"

#include "platform/win32/bytes.h"
#include "platform/win32/presenter.h"
#include "shared/hostclient/host_table_walk.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr int32_t kOrganisationTable = 1;
constexpr int32_t kResourceTable = 3;
constexpr int32_t kResourceUnitTable = 4;
constexpr int32_t kCurrencyTable = 5;
constexpr int32_t kResourceBytes = 218;

// Offsets of a resource record (table 3).
namespace res_rec {
constexpr uint32_t key = 0, name = 4, nameBytes = 36, kind = 40, rate = 41, rateUnit = 45, perUse = 51, currency = 55,
                   calendar = 59;
}

// The currency's rate (table 5, float at 45), 0 when the currency is not found.
float CurrencyRate(CSimulationView* view, int32_t id, std::string* sign) {
    const FoundHostRecords found = FindHostRecordsByKey(view->host, kCurrencyTable, 0, id);
    // The rate takes bytes 45 to 48, so a record shorter than 49 bytes counts as not found.
    if (found.status != 0 || found.count() == 0 || found.recordSize < 49) return 0;
    if (sign) *sign = bytes::load_trimmed(found.record(0), 40, 5);
    return bytes::load_f32(found.record(0), 45);
}
}  // namespace

SimBaseCurrency LoadBaseCurrency(CSimulationView* view) {
    SimBaseCurrency c;
    // The walk may meet several organisations; the first one decides the currency.
    bool first = true;
    const int32_t status = WalkHostTable(view->host, kOrganisationTable, 0, 15, [&](const uint8_t* record) {
        if (first) c.id = bytes::load_i32(record, 11);
        first = false;
    });
    // With a status other than 0 or 17 the id goes back to 1, even if a record had been read
    // before.
    if (status != 0 && status != 17) c.id = 1;
    std::string sign;
    const float rate = CurrencyRate(view, c.id, &sign);
    // A missing or zero rate keeps "$" and 1.0, so the rate returned is above zero and
    // LoadSimResources can divide by it.
    if (rate > 0) {
        c.sign = sign;
        c.rate = rate;
    }
    return c;
}

int32_t LoadSimResources(CSimulationView* view, const SimBaseCurrency& currency) {
    WalkHostTable(view->host, kResourceTable, 0, kResourceBytes, [&](const uint8_t* r) {
        auto resource = std::make_unique<SimResource>();
        resource->key = bytes::load_i32(r, res_rec::key);
        resource->name = bytes::load_trimmed(r, res_rec::name, res_rec::nameBytes);
        resource->calendar = view->Calendar(bytes::load_i32(r, res_rec::calendar));
        const int32_t perDay = resource->calendar ? resource->calendar->hoursPerDay : 0;
        const int32_t perWeek = resource->calendar ? resource->calendar->hoursPerWeek : 0;
        const float perSecond = SimCostPerSecond(bytes::load_f32(r, res_rec::rate), r[res_rec::rateUnit], perDay, perWeek);
        const int32_t currencyId = bytes::load_i32(r, res_rec::currency);
        // Currency 1 counts as rate 1 without a lookup. With a base rate of 2.0, a resource in
        // currency 1 gets the factor 0.5 and one whose currency has rate 3.0 gets 1.5; an unknown
        // currency gets 1.0, which leaves its costs as they stand.
        double factor = 1.0 / currency.rate;
        if (currencyId != 1) {
            const float rate = CurrencyRate(view, currencyId, nullptr);
            factor = rate > 0 ? rate / currency.rate : 1.0;
        }
        resource->costPerSecond = static_cast<float>(perSecond * factor);
        resource->kind = r[res_rec::kind] <= 2 ? r[res_rec::kind] : 0;
        resource->costPerUse = static_cast<float>(bytes::load_f32(r, res_rec::perUse) * factor);
        // Makes entry 0 at once, so a resource without rows in the unit table has one as well.
        resource->Entry(0);
        view->resources.push_back(std::move(resource));
    });
    WalkHostTable(view->host, kResourceUnitTable, 0, 21, [&](const uint8_t* r) {
        const int32_t resourceKey = bytes::load_i32(r, 8);
        for (auto& resource : view->resources) {
            if (resource->key != resourceKey) continue;
            const int32_t unit = bytes::load_i32(r, 0);
            // Must be asked before Entry(unit) below, which makes the missing entry. New units 5
            // and 7 with quantities 2 and 3 add 5 to entry 0; a further row for unit 5 replaces
            // that unit's capacity and adds nothing.
            const bool had = std::any_of(resource->entries.begin(), resource->entries.end(),
                                         [unit](const auto& e) { return e->unitKey == unit; });
            const float quantity = bytes::load_f32(r, 17);
            resource->Entry(unit)->capacity = quantity;
            if (!had && unit != 0) resource->Entry(0)->capacity += quantity;
        }
    });
    return static_cast<int32_t>(view->resources.size());
}

void DropUnusedResources(CSimulationView* view) {
    auto& list = view->resources;
    // One used entry, be it entry 0 or a unit's, keeps the resource. Erasing destroys the object,
    // so pointers to a dropped resource end here.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const std::unique_ptr<SimResource>& r) {
                                  return std::none_of(r->entries.begin(), r->entries.end(),
                                                      [](const auto& e) { return e->used; });
                              }),
               list.end());
}

void ShowRecursionMessage(CSimulationView* view) {
    if (!view->recursion) return;
    char text[200];
    // Long names are cut to fit the buffer.
    std::snprintf(text, sizeof text, "Process structure is recursive \n Process %s in %s ",
                  view->recursionElement.c_str(), view->recursionOwner.c_str());
    MessageBoxA(view->window, text, "Recurrsive Structure", MB_OK | MB_ICONERROR);
}
