// What the element and wave tests share: a simulation view without a window (its lists, shapes,
// calendars and pending lists are all the elements need), element records written byte by byte
// (key at 4, name at 12, number text at 248, decision mark at 259, percentages at 263 and 360,
// process id at 273, go-to target at 277, kind at 350, task shape at 650), and links between them.
#pragma once

#include "libs/simulation/element_factory.h"
#include "libs/simulation/sim_decision.h"
#include "libs/simulation/sim_element.h"
#include "libs/simulation/sim_goto.h"
#include "libs/simulation/sim_link.h"
#include "libs/simulation/sim_process.h"
#include "libs/simulation/sim_view.h"

#include "platform/testing/platform_test.h"
#include "platform/win32/bytes.h"

#include <array>
#include <cstring>
#include <memory>
#include <string>

inline ElementRecord WaveRecord(uint8_t kind, int32_t key, const char* name, const char* number = "00") {
    ElementRecord r{};
    bytes::store_i32(r.data(), 4, key);
    std::memset(r.data() + 12, ' ', 235);
    std::memcpy(r.data() + 12, name, std::strlen(name));
    std::memcpy(r.data() + 248, number, 2);
    r[350] = kind;
    return r;
}

class SimWaveTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        view_ = std::make_unique<CSimulationView>(0, 0);
    }
    void TearDown() override {
        view_.reset();
        PlatformTest::TearDown();
    }

    CSimElement* make(const ElementRecord& record, CSimProcess* owner = nullptr) {
        return view_->AdoptElement(MakeSimElement(view_.get(), owner, record));
    }
    CSimElement* task(int32_t key, const char* name, CSimProcess* owner = nullptr) {
        return make(WaveRecord(1, key, name), owner);
    }
    CSimLink* link(CSimElement* from, CSimElement* to, int32_t targetKey = 0, int32_t connectorKey = 0) {
        std::array<uint8_t, 137> connector{};
        bytes::store_i32(connector.data(), 0, connectorKey);
        bytes::store_i32(connector.data(), 64, targetKey);
        return MakeSimLink(view_.get(), from, to, connector.data());
    }
    // Hands a message of the kind to the element, as the start of a wave does, and runs the view's
    // pending messages (the second list before each message of the first).
    void startWave(CSimElement* element, int32_t kind, int32_t status, int32_t key, SimMessageData data = {}) {
        JobStateRecord* context = element->EnsureJobStateRecord(key);
        SimMessage message{nullptr, context, kind, status, data};
        element->HandleMessage(message);
        view_->RunPendingMessages(9);
    }
    uint8_t stateOf(CSimElement* element, int32_t key) {
        JobStateRecord* r = element->FindJobStateRecord(key);
        return r != nullptr ? r->state : 0;
    }

    std::unique_ptr<CSimulationView> view_;
};
