// Fixtures with an organisation: a temporary organisation folder, creating an organisation in it,
// and a small organisation of a few organisation records and two saved processes, each with
// elements (table 15 records and diagram elements of table 14) and notes.
#pragma once

#include "app/testing/repository_fixture.h"

#include <cstdint>
#include <string>
#include <vector>

// One process of the small organisation as it was saved.
struct SmallProcess {
    int32_t id = 0;
    std::string name;
    std::string fileName;
    std::string notes;
    std::vector<int32_t> elementKeys;
};

struct SmallOrganisation {
    std::string fileName;
    std::vector<SmallProcess> processes;
};

// A menu-state updater for SetMenuStateUpdater that records the states it is called with, in order;
// a test clears the record before the steps it checks.
void RecordMenuState(int32_t state);
std::vector<int32_t>& RecordedMenuStates();

class OrganisationFixture : public RepositoryFixture {
protected:
    // The organisation folder, with a trailing separator.
    std::string orgFolder() const { return orgFolder_.path() + "/"; }
    std::string orgFile(const std::string& name) const { return orgFolder_.file(name); }

    // Creates an empty organisation "TEST.ORG" in the organisation folder (asserts success).
    void createOrganisation(const std::string& fileName = "TEST.ORG");
    // Creates the small organisation: two org units and a resource, and two processes ("Order
    // Handling" with two elements, "Invoice Run" with one), saved with their notes and closed; in
    // `folder` (ending with a separator) when given, else in the organisation folder.
    SmallOrganisation createSmallOrganisation(const std::string& folder = {});

    // A new process registered with the name and kind; its id (0 on failure).
    static int32_t newProcess(const std::string& name, uint8_t kind = 3);
    // Adds an element to the current process: its table-15 record and a diagram element in table 14.
    static int32_t addElement(int32_t key, const std::string& name, uint8_t kind);
    // Draws the shape of an element record of the current process (kinds 3 and 19 as the External
    // Entity shapes they are), so that the drawing check before a save does not take the element
    // for one whose shape was removed; the status.
    static int32_t drawElementShape(int32_t key, uint8_t kind);
    // Gives an open process its notes text.
    static void setNotes(int32_t id, const std::string& text);
    // Adds a record to an organisation table, loading the table first when needed; the status.
    static int32_t addOrgRecord(int32_t table, const std::vector<uint8_t>& image);

    TempFolder orgFolder_;
};
