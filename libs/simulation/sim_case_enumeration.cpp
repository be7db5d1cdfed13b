/*
 * Finds every way through the decisions of an expanded process, weighs each way by its probability
 * and turns the result into a table for display. BuildDecisionTree sends a wave of choices through
 * the elements, and EnumerateCases then lets the view's leader replay branch assignments case by
 * case, so the tree has to be built first. The cases live in the view's cases file in the order
 * they were found; the view's caseIndex alone holds the sorted order. ReadSortedCase and
 * WriteCaseTable go through that index and so have nothing to give until an enumeration has filled
 * it.
 */
#include "libs/simulation/sim_case_enumeration.h"

#include "libs/simulation/sim_cases.h"
#include "libs/simulation/sim_decision.h"
#include "libs/simulation/sim_process.h"
#include "libs/simulation/sim_progress.h"
#include "libs/simulation/sim_view.h"

#include "libs/singletable/singletable.h"

#include "platform/win32/bytes.h"
#include "platform/win32/files.h"
#include "platform/win32/memory.h"
#include "platform/win32/presenter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Runs after a wave has finished, over the elements from last to first, so that nothing the wave
// left on them reaches the next one.
void forgetCaseData(CSimulationView* view) {
    for (auto it = view->elements.rbegin(); it != view->elements.rend(); ++it) (*it)->ForgetCaseData();
}

// Drops the job state records on the decision bases and the leader. EnumerateCases calls this
// before each case, since records left by the case before would otherwise still be there when the
// next assignment wave starts.
void clearChoiceAreas(CSimulationView* view) {
    for (CSimDecision* d : view->decisions)
        if (d != nullptr && d->base != nullptr) d->base->DeleteJobStateRecords();
    if (view->leader != nullptr) view->leader->DeleteJobStateRecords();
}

void caseMessage(CSimulationView* view, const char* text, const char* caption) {
    MessageBoxA(view->window, text, caption, MB_OK | MB_ICONERROR);
}

// Write answers the number of bytes written, so success is a full record; Read in readCase answers
// 0 for success instead. Writing to a slot already in use replaces that case.
bool writeCase(SimWorkFile& file, int32_t slot, const SimCaseRecord& record) {
    uint8_t bytesOut[SimCaseRecord::kBytes];
    record.Store(bytesOut);
    return file.Write(slot, bytesOut, sizeof bytesOut) == sizeof bytesOut;
}

// On failure `out` is left as it was.
bool readCase(const SimWorkFile& file, int32_t slot, SimCaseRecord& out) {
    uint8_t in[SimCaseRecord::kBytes];
    if (file.Read(slot, in, sizeof in) != 0) return false;
    out = SimCaseRecord::Load(in);
    return true;
}

std::string trimmedName(const std::string& name, size_t most) {
    return name.substr(0, std::min(name.size(), most));
}

}  // namespace

// Falls back to the current process when the view lists none, and answers null when there is no
// process or it has no elements; callers must check for that.
CSimElement* CaseWaveStart(CSimulationView* view) {
    CSimProcess* main = !view->processes.empty() ? view->processes.front() : view->currentProcess;
    if (main == nullptr) return nullptr;
    if (main->initialTask != nullptr) return main->initialTask;
    return main->children.empty() ? nullptr : main->children.front();
}

// The start element gets a list of one default choice before the message is handled, which gives
// the wave something to carry on. HandleMessage deals with the first element only;
// RunPendingMessages then works off what was queued. Without a start element no wave runs, but the
// case count and element data are still reset.
bool BuildDecisionTree(CSimulationView* view) {
    MakeCaseLeader(view);
    CSimElement* start = CaseWaveStart(view);
    if (start != nullptr) {
        start->choiceList = std::make_unique<BranchChoiceList>(BranchChoiceList{BranchChoice{}});
        JobStateRecord* context = start->EnsureJobStateRecord(sim_kind::EnumerateChoices);
        SimMessage message{nullptr, context, sim_kind::EnumerateChoices, sim_status::Reached, SimMessageData{}};
        start->HandleMessage(message);
        view->RunPendingMessages(9);
    }
    view->numberOfCases = 0;
    forgetCaseData(view);
    if (view->casesState == 0) view->casesState = 1;
    return !view->decisionTreeFailed;
}

// Starts from 100 and multiplies by one factor per decision taken: branches of 0.6 and 0.5 give
// 30. A case that takes no decision keeps 100.
float CaseProbability(CSimulationView* view, const SimCaseRecord& caseRecord) {
    const auto& listed = view->decisions;
    double product = 100.0;
    for (size_t p = 0; p < listed.size() && p < caseRecord.choices.size(); ++p) {
        const uint8_t choice = caseRecord.choices[p];
        CSimDecision* d = listed[p];
        // A choice of 0 means the case does not pass this decision; others count from 1, hence the
        // `choice - 1` for the branch index.
        if (choice == 0 || d == nullptr) continue;
        CSimDecision* root = d->GroupRoot();
        // Only the place a decision took first counts: later passes and group members repeat it.
        if (root->PositionForPass(0, false) != static_cast<int32_t>(p)) continue;
        product *= root->BranchProbability(choice - 1);
    }
    return static_cast<float>(product);
}

// Works as a growing list: slot 0 starts as an empty case, and expanding a case may append further
// ones that the same loop reaches later. If slot 0 adds two cases, counted becomes 3 and slots 1
// and 2 are expanded in turn, until no unexpanded case is left. A second call after a finished
// enumeration returns the kept count without touching the file.
int32_t EnumerateCases(CSimulationView* view, const std::string& casesPath) {
    if (view->casesState == 3) return view->numberOfCases;
    const int32_t decisions = static_cast<int32_t>(view->decisions.size());
    // A third is added to the number of decisions before the comparison, in whole numbers: 10
    // decisions count as 13.
    if (decisions + decisions / 3 > CSimulationView::kMostDecisions) {
        char text[96];
        std::snprintf(text, sizeof text, "Expanded diagram exceeds the maximium number of decions (%d)",
                      CSimulationView::kMostDecisions);
        caseMessage(view, text, "Casese Error");
        view->numberOfCases = 0;
        return 0;
    }
    if (view->casesFile.Create(casesPath, SimCaseRecord::kBytes) != 0) {
        caseMessage(view, FileNotMadeText(casesPath.c_str(), GetLastError()).c_str(), "Casese Error");
        view->numberOfCases = 0;
        return 0;
    }
    const bool progress = OpenSimProgress(view, 0);
    if (progress) SetSimProgressStage(view, "Counting Cases", 0);

    int32_t counted = 1;
    double total = 0;
    bool writing = writeCase(view->casesFile, 0, SimCaseRecord{});
    // Without the first record there is nothing to expand, and the loops below are skipped.
    if (!writing) counted = 0;
    char detail[80];
    for (int32_t i = 0; i < counted; ++i) {
        clearChoiceAreas(view);
        SimCaseRecord record;
        if (!readCase(view->casesFile, i, record)) break;
        // The count still grows while cases are expanded, so the share shown can fall between two
        // updates.
        if (progress && i % 100 == 0) {
            std::snprintf(detail, sizeof detail, "Expand Case %u  of %u cases ", static_cast<unsigned>(i + 1),
                          static_cast<unsigned>(counted));
            ShowSimProgress(view, static_cast<float>(i) / static_cast<float>(counted), detail);
        }
        view->newCases.clear();
        // The wave reaches the case through this pointer to the local record, and puts the further
        // cases it finds into newCases.
        view->currentCase = &record;
        if (view->leader != nullptr) {
            SimMessage message{nullptr, view->leader->DecisionRecord(), sim_kind::AssignBranches, sim_status::Reached,
                               SimMessageData{nullptr, nullptr, 1}};
            view->leader->SendToSuccessors(message);
            view->RunPendingMessages(9);
        }
        // Must be cleared before the record goes out of scope at the end of this pass.
        view->currentCase = nullptr;
        record.probability = CaseProbability(view, record);
        // Stores the record back in its own slot, with the choices as they stand after the wave
        // and the probability worked out from them.
        writeCase(view->casesFile, i, record);
        total += record.probability;
        for (const SimCaseRecord& added : view->newCases) {
            // Once a write has failed or the count has passed kMostCounted, no case is appended
            // any more, but those already in the file are still expanded and weighed.
            if (!writing || counted > sim_cases::kMostCounted) break;
            if (!writeCase(view->casesFile, counted, added)) {
                writing = false;
                char text[120];
                std::snprintf(text, sizeof text, "There is no enough space to store cases.\n Cases will be trancated to %d",
                              counted);
                caseMessage(view, text, "Counting Cases");
                break;
            }
            ++counted;
        }
        view->newCases.clear();
    }
    view->numberOfCases = counted;

    // Normalised to a total of 100, whatever the branch probabilities add up to.
    const double scale = 100.0 / (total < 0.01 ? 100.0 : total);
    // With a total of 80 the scale is 1.25, and a case of 40 becomes 50. A total below 0.01 gives
    // a scale of 1, which avoids dividing by almost nothing and leaves the values alone.
    for (int32_t i = 0; i < counted; ++i) {
        SimCaseRecord record;
        if (!readCase(view->casesFile, i, record)) continue;
        if (progress && i % 100 == 0) {
            std::snprintf(detail, sizeof detail, "Normalize Case %u  of %u cases ", static_cast<unsigned>(i + 1),
                          static_cast<unsigned>(counted));
            ShowSimProgress(view, static_cast<float>(i) / static_cast<float>(counted), detail);
        }
        record.probability = static_cast<float>(record.probability * scale);
        writeCase(view->casesFile, i, record);
    }
    forgetCaseData(view);

    // The probability is the first field of a stored record. Taking them all into memory first
    // spares the sort from going to the file for each comparison; a slot that cannot be had counts
    // as 0.
    std::vector<float> probabilities(static_cast<size_t>(counted), 0.0f);
    for (int32_t i = 0; i < counted; ++i) {
        const uint8_t* slot = view->casesFile.Slot(i);
        if (slot != nullptr) probabilities[static_cast<size_t>(i)] = bytes::load_f32(slot, 0);
    }
    view->caseIndex.resize(static_cast<size_t>(counted));
    for (int32_t i = 0; i < counted; ++i) view->caseIndex[static_cast<size_t>(i)] = i;
    // Only the index is sorted, the records stay in their slots. Equally probable cases keep the
    // order in which they were found.
    std::stable_sort(view->caseIndex.begin(), view->caseIndex.end(), [&](int32_t a, int32_t b) {
        return probabilities[static_cast<size_t>(a)] > probabilities[static_cast<size_t>(b)];
    });
    if (progress) CloseSimProgress(view);
    // Set only here, so a call that stopped at the decision limit or could not create the file is
    // tried afresh next time.
    view->casesState = 3;
    view->casesToShow = counted;
    return counted;
}

bool ReadSortedCase(CSimulationView* view, int32_t index, SimCaseRecord& out) {
    if (index < 0 || index >= static_cast<int32_t>(view->caseIndex.size())) return false;
    return readCase(view->casesFile, view->caseIndex[static_cast<size_t>(index)], out);
}

// Writes the rows first and fills the table record last, because the cell count depends on how
// many rows fitted. The record carries the names handle and the open rows file, so neither is
// released here on success.
HGLOBAL WriteCaseTable(CSimulationView* view, const std::string& rowsPath) {
    const int32_t decisions = static_cast<int32_t>(view->decisions.size());
    const int32_t columns = decisions + 1;
    const int32_t wanted = std::min(view->casesToShow, static_cast<int32_t>(view->caseIndex.size()));
    // The path has to leave room for its closing zero in the record.
    if (rowsPath.size() >= unitab_record::path_bytes) return 0;
    // The rows file of an earlier table is closed before a new one is created, as the view keeps
    // just one handle.
    if (view->caseRowsFile != HFILE_ERROR) _lclose(view->caseRowsFile);
    view->caseRowsFile = _lcreat(rowsPath.c_str(), 0);
    view->caseRowsPath = rowsPath;
    if (view->caseRowsFile == HFILE_ERROR) {
        caseMessage(view, FileNotMadeText(rowsPath.c_str(), GetLastError()).c_str(), "Display Cases");
        return 0;
    }

    HGLOBAL names = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(columns) * unitab_record::name_bytes);
    HGLOBAL table = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, unitab_record::size);
    if (names == 0 || table == 0) {
        if (names != 0) GlobalFree(names);
        if (table != 0) GlobalFree(table);
        return 0;
    }
    auto* nameBytes = static_cast<uint8_t*>(GlobalLock(names));
    bytes::store_text(nameBytes, 0, unitab_record::name_bytes, "Percent");
    // Name 0 is the percentage, so decision k goes to place k + 1; columns and cells below keep
    // the same shift.
    for (int32_t k = 0; k < decisions; ++k) {
        CSimDecision* d = view->decisions[static_cast<size_t>(k)];
        bytes::store_text(nameBytes, static_cast<size_t>(k + 1) * unitab_record::name_bytes, unitab_record::name_bytes,
                          trimmedName(d != nullptr ? d->displayName : std::string(), 35));
    }
    GlobalUnlock(names);

    const bool progress = OpenSimProgress(view, 1);
    if (progress) SetSimProgressStage(view, "Writing Cases", wanted);
    int32_t rows = 0;
    bool full = false;
    char detail[80];
    for (int32_t r = 0; r < wanted && !full; ++r) {
        SimCaseRecord record;
        if (!ReadSortedCase(view, r, record)) break;
        if (progress) {
            std::snprintf(detail, sizeof detail, "Write Case %u  of %u cases ", static_cast<unsigned>(r + 1),
                          static_cast<unsigned>(wanted));
            ShowSimProgress(view, static_cast<float>(r) / static_cast<float>(wanted), detail);
        }
        uint8_t out[sheet_cell::size];
        for (int32_t k = 0; k < columns && !full; ++k) {
            std::memset(out, 0, sizeof out);
            if (k == 0) {
                char text[64];
                std::snprintf(text, sizeof text, "%3.8f", static_cast<double>(record.probability));
                bytes::store_text(out, sheet_cell::text, sheet_cell::text_bytes, text);
            } else {
                const uint8_t choice = record.choices[static_cast<size_t>(k - 1)];
                CSimDecision* d = view->decisions[static_cast<size_t>(k - 1)];
                // A decision the case does not pass still gets a cell, with empty text, so that
                // each row has the same number of cells.
                if (choice != 0 && d != nullptr)
                    bytes::store_text(out, sheet_cell::text, sheet_cell::text_bytes,
                                      trimmedName(d->GroupRoot()->BranchName(choice - 1), 34) + " ");
            }
            bytes::store_u32(out, sheet_cell::background, 0x00FFFFFF);
            // A short write and an error both differ from the cell size and end the writing.
            full = _lwrite(view->caseRowsFile, out, sizeof out) != sizeof out;
        }
        // A row cut off midway is not counted, and its cells stay outside the total given to the
        // table.
        if (!full) ++rows;
    }
    if (progress) CloseSimProgress(view);
    if (rows < wanted) {
        char text[120];
        std::snprintf(text, sizeof text, "There is no enough space to display cases.\n Cases will be trancated to %d", rows);
        caseMessage(view, text, "Display Cases");
    }

    auto* t = static_cast<uint8_t*>(GlobalLock(table));
    bytes::store_i32(t, unitab_record::columns, columns);
    // Ten rows over four decisions make 10 * 5 = 50 cells.
    bytes::store_i32(t, unitab_record::cells, rows * columns);
    bytes::store_u32(t, unitab_record::names, static_cast<uint32_t>(names));
    bytes::store_i32(t, unitab_record::file, view->caseRowsFile);
    bytes::store_text(t, unitab_record::path, unitab_record::path_bytes, rowsPath);
    GlobalUnlock(table);
    return table;
}
