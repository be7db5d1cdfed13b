/*
 * Fills an open process with a fixed set of elements and links by sending add requests to the
 * repository. The process is made current first, then the element records go in, then the links
 * that name those elements by key. Each check is a non-fatal expectation, so a failed add marks
 * the test as failed while the remaining adds still run and the struct is returned.
 */
#include "app/testing/journey_process.h"

#include "app/documents/process_slots.h"
#include "app/store/repository.h"
#include "shared/records/process_records.h"

#include <gtest/gtest.h>

#include <utility>

JourneyProcess FillJourneyProcess(int32_t id) {
    namespace el = records::element_record;
    namespace cl = records::connector_link_table;
    constexpr uint8_t kHours = 2;
    JourneyProcess p;
    p.id = id;
    EXPECT_EQ(SelectCurrentProcess(id), 0);
    struct Element {
        int32_t key;
        const char* name;
        uint8_t kind;
        float elapsed, working;
        uint8_t unit;
    };
    const Element elements[] = {
        {JourneyProcess::kEntry, "Saisir commande", 1, 2.0f, 1.0f, kHours},
        {JourneyProcess::kShipping, "Preparer envoi", 1, 4.0f, 2.0f, kHours},
        {JourneyProcess::kDecision, "En stock ?", 8, 70.0f, 30.0f, 0},
        {JourneyProcess::kStops[0], "Stop", 11, 0.0f, 0.0f, 0},
        {JourneyProcess::kStops[1], "Stop", 11, 0.0f, 0.0f, 0},
        {JourneyProcess::kAnnotation, "Livraison sous 48 h", 13, 0.0f, 0.0f, 0},
    };
    for (const Element& e : elements) {
        records::RecordBuffer element(el::size);
        element.set(el::key, e.key);
        element.set(el::name, e.name);
        element.set(el::kind, e.kind);
        element.set(el::calendar, 1);
        element.set(el::elapsed_duration, e.elapsed);
        element.set(el::elapsed_unit, e.unit);
        element.set(el::working_duration, e.working);
        element.set(el::working_unit, e.unit);
        EXPECT_EQ(RunRepoRequest(repo_op::Add, el::table.number, 1, 1, element.data()).status, 0) << e.name;
    }
    // By key the flow runs 1 to 3, 3 to 2, 2 to 4 and 3 to 5, so the decision is the only branch
    // and each branch ends at its own stop. The annotation, key 6, has no link.
    const std::pair<int32_t, int32_t> links[] = {{JourneyProcess::kEntry, JourneyProcess::kDecision},
                                                 {JourneyProcess::kDecision, JourneyProcess::kShipping},
                                                 {JourneyProcess::kShipping, JourneyProcess::kStops[0]},
                                                 {JourneyProcess::kDecision, JourneyProcess::kStops[1]}};
    // The key is incremented before use, so the four links get 101 to 104, clear of the element
    // keys 1 to 6.
    int32_t key = 100;
    for (const auto& [from, to] : links) {
        records::RecordBuffer link(cl::size);
        link.set(cl::key, ++key);
        link.set(cl::source, from);
        link.set(cl::target, to);
        EXPECT_EQ(RunRepoRequest(repo_op::Add, cl::table.number, 1, 0, link.data()).status, 0);
    }
    return p;
}
