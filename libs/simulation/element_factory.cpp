// Making elements from repository records, and the shared text routines.
#include "libs/simulation/element_factory.h"

#include "libs/simulation/sim_decision.h"
#include "libs/simulation/sim_element_kinds.h"
#include "libs/simulation/sim_goto.h"
#include "libs/simulation/sim_process.h"
#include "libs/simulation/sim_view.h"

#include "platform/win32/bytes.h"
#include "platform/win32/gdi.h"
#include "shared/records/process_records.h"

#include <cstring>

namespace {

namespace factory_rec = records::element_record;

namespace element_kind {
constexpr uint8_t Task = 1;
constexpr uint8_t ExternalProcess = 3;
constexpr uint8_t Process = 4;
constexpr uint8_t ExternalEntity = 5;
constexpr uint8_t Decision = 8;
constexpr uint8_t GoTo = 10;
constexpr uint8_t Stop = 11;
constexpr uint8_t Choice = 12;
constexpr uint8_t ProcessReference = 19;
}  // namespace element_kind

constexpr size_t kTaskShapeOffset = 650;
constexpr size_t kEntityClearedOffset = 360;

// Any selector other than 1 or 2, 0 included, takes the third shape.
CKitShape* TaskShape(CSimulationView* view, uint8_t selector) {
    if (selector == 1) return view->taskShapes[0];
    if (selector == 2) return view->taskShapes[1];
    return view->taskShapes[2];
}

// A process element whose process is its own or that of a process element above it would expand
// without end.
bool CallsItsOwnProcess(CSimProcess* owner, int32_t processId) {
    // The walk begins with the owner itself and climbs to the outermost process. Example: inside
    // process 20, which lies in process 10, an element calling 10 or 20 is caught, while one
    // calling 30 is not.
    for (CSimProcess* p = owner; p != nullptr; p = p->owningProcess())
        if (p->processId == processId) return true;
    return false;
}

}  // namespace

// The result can be null for several reasons, so callers must test it before use.
CSimElement* MakeSimElement(CSimulationView* view, CSimProcess* owner, const ElementRecord& record) {
    if (view == nullptr) return nullptr;
    switch (record[factory_rec::kind.offset]) {
    case element_kind::Task: return new CSimTask(view, TaskShape(view, record[kTaskShapeOffset]), record, owner);
    case element_kind::ExternalProcess:
    case element_kind::ProcessReference: return new CSimExternalProcess(view, view->externalProcessShape, record, owner);
    case element_kind::Process: {
        const int32_t processId = bytes::load_i32(record.data(), factory_rec::process.offset);
        // Once recursion has been recorded, no further process element is made for this view,
        // though other kinds still are. The names stored below therefore stay those of the first
        // recursion found.
        if (processId < 1 || view->recursion) return nullptr;
        if (CallsItsOwnProcess(owner, processId)) {
            view->recursion = true;
            view->recursionElement = ElementDisplayName(record);
            view->recursionOwner = owner != nullptr ? owner->displayName : std::string();
            return nullptr;
        }
        return new CSimProcess(view, view->processShape, record, owner);
    }
    case element_kind::ExternalEntity: {
        // The caller's record is const and must keep its value, so the field is cleared in a copy
        // that the element is built from.
        ElementRecord copy = record;
        bytes::store_i32(copy.data(), kEntityClearedOffset, 0);
        return new CSimExternalEntity(view, view->externalEntityShape, copy, owner);
    }
    case element_kind::Decision: return new CSimDecision(view, view->decisionShape, record, owner);
    case element_kind::GoTo: return new CSimGoTo(view, view->goToShape, record, owner);
    case element_kind::Stop: return new CSimStop(view, view->stopShape, record, owner);
    case element_kind::Choice: return new CSimChoice(view, view->choiceShape, record, owner);
    default: return nullptr;
    }
}

void FixTextField(char* text, int32_t width) {
    if (text == nullptr || width <= 0) return;
    const size_t w = static_cast<size_t>(width);
    // The last byte is sacrificed for the terminator, so at most width - 1 characters survive.
    text[w - 1] = 0;
    const size_t end = strnlen(text, w);
    std::memset(text + end, 0, w - end);
    // Runs backward over zeros and blanks and stops at the first other byte, so inner blanks stay.
    // Example for width 6: 'A', 'B', blank, 0, 'x', 'y' first loses everything from the 0 on, then
    // the blank, leaving "AB" and four zeros. A text of blanks alone ends up all zero.
    for (size_t i = w; i-- > 0;) {
        if (text[i] == ' ') text[i] = 0;
        else if (text[i] != 0) break;
    }
}

