// The library binding table. All sixteen libraries are linked at load time, so a missing library
// or export stops the program before it runs.
#include "app/frame/library_binding.h"

#include "app/diagram/model/diagram_model.h"
#include "app/tables/windows/case_averages.h"
#include "libs/currency/currency.h"
#include "libs/dataimport/dataimport.h"
#include "libs/documents/documents.h"
#include "libs/employeeimport/employeeimport.h"
#include "libs/objectfields/objectfields.h"
#include "libs/simtables/simtables.h"
#include "libs/simulation/simulation.h"
#include "libs/typedvalues/typedvalues.h"
#include "libs/wfmodel/wfmodel.h"
#include "outside/monteve/monteve.h"
#include "outside/norrow/norrow.h"
#include "outside/norvikstr/norvikstr.h"
#include "outside/optivane/optivane.h"
#include "outside/report/report.h"
#include "outside/verimoss/verimoss.h"
#include "outside/veskexp/veskexp.h"

#include <iterator>

namespace {

const LibraryBinding kBindings[] = {
    {"SetHWnd", "Currix", SetHWnd},
    {"SETCOMMWIN", "Quantel", [](HWND host) { SETCOMMWIN(host); }},
    {"SetCommWndOfNorrow", "Norrow", SetCommWndOfNorrow},
    {"SetCommWndTabulon", "Tabulon", SetCommWndTabulon},
    {"SetCommWndOptivane", "Optivane", SetCommWndOptivane},
    {"SetCommWndSimvex", "Simvex", SetCommWndSimvex},
    {"SetCommWndFields", "Fields", [](HWND host) { SetCommWndFields(host); }},
    {"SetCommWndVerimoss", "Verimoss", SetCommWndVerimoss},
    {"SetCommWndKavora", "Kavora", SetCommWndKavora},
    {"SetCommWndMonteve", "Monteve", SetCommWndMonteve},
    {"SetCommWndReport", "Report", SetCommWndReport},
    {"SetCommWndStaffin", "Staffin", SetCommWndStaffin},
    {"SetCommWndNorvikstr", "Norvikstr", SetCommWndNorvikstr},
    {"SetCommWndIngestor", "Ingestor", SetCommWndIngestor},
    {"SetCommWndVeskexp", "Veskexp", SetCommWndVeskexp},
    {"SetCommWndDocument", "Document", [](HWND host) { SetCommWndDocument(host); }},
};

}  // namespace

const LibraryBinding* LibraryBindingTable(size_t* count) {
    if (count) *count = std::size(kBindings);
    return kBindings;
}

void BindLibraries(HWND hostWindow) {
    for (const LibraryBinding& binding : kBindings) binding.bind(hostWindow);
    // Calculate Averages builds its simulations through the library's entry like the menu's.
    SetSimulationCreator(_Create_SIM, NewDiagramStyleBlock, 0, hostWindow);
}
