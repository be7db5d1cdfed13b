// Placing elements, phis and links in the expanded-process diagram and the case diagram.
#include "libs/simulation/sim_diagrams.h"

#include "libs/simulation/sim_element.h"
#include "libs/simulation/sim_link.h"
#include "libs/simulation/sim_process.h"
#include "libs/simulation/sim_view.h"

#include "platform/win32/gdi.h"
#include "shared/diagramkit/kit_grid.h"

#include <algorithm>

namespace {

// Puts elements and phis into cells of two grids, the expanded diagram of a process and the view's
// case diagram, and draws connectors between those cells. A new place is taken from the process's
// main layout grid where that holds the element, and otherwise from a related cell or a fixed
// column. The link functions look cells up by element, so both ends have to be placed first; a
// missing end means no line. A connector with a phi is drawn as two lines, sender to phi and phi
// to element.
constexpr int32_t kCaseColumn = 5;

CKitCell* CellIn(CKitGrid* grid, const CKitElement* element) {
    return grid != nullptr && element != nullptr ? grid->FindCellByElement(element) : nullptr;
}

}  // namespace

// Accepts null cells, so callers can pass on a failed CellIn lookup and simply get no link.
CKitLink* LinkCells(CKitGrid* grid, CSimLink* link, CKitCell* from, CKitCell* to) {
    if (grid == nullptr || link == nullptr || from == nullptr || to == nullptr) return nullptr;
    CKitLink* gridLink = grid->AddLink(link, from, to);
    if (gridLink != nullptr) gridLink->bendColumn = kSimBendBeforeTarget;
    return gridLink;
}

COLORREF SimPenColour(HPEN pen, COLORREF otherwise) {
    LOGPEN lp{};
    // GetObjectA returns the number of bytes it stored, so a failed call gives 0, misses the size
    // comparison and yields the fallback colour.
    return pen != 0 && GetObjectA(pen, sizeof lp, &lp) == static_cast<int>(sizeof lp) ? lp.lopnColor : otherwise;
}

CKitCell* AddCellAtFreeRow(CKitGrid* grid, int32_t row, int32_t column, CKitElement* element) {
    if (grid == nullptr) return nullptr;
    while (row <= kKitLargestGridIndex && grid->GetCellAt(row, column) != nullptr) ++row;
    // With rows 3 and 4 of the column taken, a request for row 3 lands in row 5.
    return grid->AddCell(row, column, element);
}

// Does not look for a cell the element already has in the expansion. ReceiveMessage therefore
// calls it only while the element's state is not yet LaidOut.
CKitCell* PlaceInExpansion(CSimElement* sender, CSimElement* element) {
    if (element == nullptr || element->TypeId() == sim_type::ExpansionNode) return nullptr;
    CSimProcess* process = element->owningProcess();
    CKitGrid* expanded = process != nullptr ? process->ExpandedGrid() : nullptr;
    if (expanded == nullptr) return nullptr;
    int32_t row = 0, column = 2;
    if (const CKitCell* laidOut = CellIn(process->MainLayoutGrid(), element)) {
        row = laidOut->row;
        column = laidOut->column;
    } else if (const CKitCell* from = CellIn(expanded, sender)) {
        row = from->row;
        // Two columns on from the sender leaves the one between for a phi, which
        // MarkLinkInExpansion puts at column + 1: sender in 4, phi in 5, element in 6.
        column = from->column + 2;
    }
    CKitCell* cell = AddCellAtFreeRow(expanded, row, column, element);
    element->view()->RedrawPane();
    return cell;
}

void LinkInExpansion(CSimLink* link, CSimElement* sender, CSimElement* element, CSimPhi* dataPhi) {
    if (element == nullptr || element->owningProcess() == nullptr) return;
    CKitGrid* expanded = element->owningProcess()->ExpandedGrid();
    if (expanded == nullptr || link == nullptr) return;
    CKitCell* phiCell = CellIn(expanded, dataPhi);
    CKitCell* senderCell = CellIn(expanded, sender);
    CKitCell* elementCell = CellIn(expanded, element);
    // MarkLinkInExpansion raised this flag; it drops once the phi stands between two placed ends.
    if (phiCell != nullptr && senderCell != nullptr && elementCell != nullptr) dataPhi->displayFlag = 0;
    if (phiCell != nullptr) {
        if (CKitLink* gridLink = LinkCells(expanded, link, phiCell, elementCell)) link->SetMarks(2, nullptr, gridLink);
    } else if (senderCell != nullptr && elementCell != nullptr) {
        // Without a phi cell the connector is a single line, marked 1 like the line from a sender
        // to its phi; 2 is kept for the line from phi to element.
        if (CKitLink* gridLink = LinkCells(expanded, link, senderCell, elementCell)) link->SetMarks(1, gridLink, nullptr);
    }
}

CKitCell* MarkLinkInExpansion(CSimLink* link, CSimElement* element, CSimPhi* phi) {
    if (link == nullptr || element == nullptr || phi == nullptr || !phi->expansionByte) return nullptr;
    CSimProcess* process = element->owningProcess();
    CKitGrid* expanded = process != nullptr ? process->ExpandedGrid() : nullptr;
    if (expanded == nullptr) return nullptr;
    phi->displayFlag = 1;
    CKitCell* phiCell = CellIn(expanded, phi);
    CKitCell* elementCell = CellIn(expanded, element);
    // A phi that already has a cell keeps it, so a repeated call adds no second cell.
    if (phiCell == nullptr) {
        int32_t row = 0, column = 0;
        if (const CKitCell* laidOut = CellIn(process->MainLayoutGrid(), phi)) {
            row = laidOut->row;
            column = laidOut->column;
        } else if (elementCell != nullptr) {
            row = elementCell->row;
            column = elementCell->column + 1;
        }
        phiCell = AddCellAtFreeRow(expanded, row, column, phi);
    }
    // If the element has no cell, LinkCells returns null: the phi is still placed, but the
    // connector's marks stay as they were.
    if (CKitLink* gridLink = LinkCells(expanded, link, elementCell, phiCell)) link->SetMarks(1, gridLink, nullptr);
    return phiCell;
}

CKitCell* PlaceInCaseDiagram(CSimElement* element) {
    CSimulationView* view = element != nullptr ? element->view() : nullptr;
    // Choices get no cell here, and LinkInCaseDiagram skips links that touch one.
    if (view == nullptr || IsChoice(element)) return nullptr;
    CKitGrid* caseGrid = view->caseDiagram.get();
    if (caseGrid == nullptr) return nullptr;
    CKitCell* cell = CellIn(caseGrid, element);
    if (cell == nullptr) {
        CSimProcess* process = element->owningProcess();
        if (const CKitCell* laidOut = process != nullptr ? CellIn(process->MainLayoutGrid(), element) : nullptr)
            cell = AddCellAtFreeRow(caseGrid, laidOut->row, laidOut->column, element);
        else cell = AddCellAtFreeRow(caseGrid, 0, kCaseColumn, element);
    }
    // Counted on each call, also for an element that already had its cell, so the number tells
    // when it was last shown.
    element->shownNumber = ++view->shownCounter;
    return cell;
}

void LinkInCaseDiagram(CSimLink* link, CSimElement* sender, CSimElement* element, CSimPhi* dataPhi) {
    if (link == nullptr || sender == nullptr || element == nullptr || IsChoice(sender) || IsChoice(element)) return;
    CSimulationView* view = element->view();
    CKitGrid* caseGrid = view->caseDiagram.get();
    if (caseGrid == nullptr) return;
    CKitCell* senderCell = CellIn(caseGrid, sender);
    CKitCell* elementCell = CellIn(caseGrid, element);
    CKitCell* phiCell = nullptr;
    if (dataPhi != nullptr) {
        // For a clone as sender, neither an existing phi cell nor the layout is consulted: the phi
        // gets a new cell in kCaseColumn, apart from the one used by the origin's pass.
        if (sender->cloneOrigin == nullptr) phiCell = CellIn(caseGrid, dataPhi);
        if (phiCell == nullptr) {
            CSimProcess* process = element->owningProcess();
            const CKitCell* laidOut = process != nullptr && sender->cloneOrigin == nullptr
                                          ? CellIn(process->MainLayoutGrid(), dataPhi)
                                          : nullptr;
            phiCell = laidOut != nullptr ? AddCellAtFreeRow(caseGrid, laidOut->row, laidOut->column, dataPhi)
                                         : AddCellAtFreeRow(caseGrid, 0, kCaseColumn, dataPhi);
        }
    }
    if (phiCell != nullptr) {
        LinkCells(caseGrid, link, senderCell, phiCell);
        LinkCells(caseGrid, link, phiCell, elementCell);
    } else {
        LinkCells(caseGrid, link, senderCell, elementCell);
    }
}

void CompleteDeferredCaseLinks(CSimElement* element) {
    CSimulationView* view = element != nullptr ? element->view() : nullptr;
    if (view == nullptr) return;
    auto& entries = view->deferredCaseLinks;
    for (DeferredCaseLink& entry : entries) {
        if (entry.element != element || entry.link == nullptr) continue;
        // An entry without link from the same sender stands for a line already drawn between the
        // two, so the back link is not drawn over it.
        const bool plain = std::any_of(entries.begin(), entries.end(), [&](const DeferredCaseLink& other) {
            return other.sender == entry.sender && other.element == element && other.link == nullptr;
        });
        if (!plain) LinkInCaseDiagram(entry.link, entry.sender, element, entry.link->phi);
        // Clearing the link marks the entry as done. With two back links from one sender, the
        // first is drawn and cleared, and the second then finds it as a plain entry and is
        // skipped.
        entry.link = nullptr;
    }
}
