// The container harnesses (system data file, organisation, process, view file, another
// organisation, notes and long texts) and the set-up of a started program they share with the
// harnesses of higher layers. Each Run...Input prepares the environment (FuzzSetUp) on its first call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

int RunSysFilesInput(const uint8_t* data, size_t size);
int RunOrganisationInput(const uint8_t* data, size_t size);
int RunProcessInput(const uint8_t* data, size_t size);
int RunViewFileInput(const uint8_t* data, size_t size);
int RunOtherOrganisationInput(const uint8_t* data, size_t size);
int RunNotesInput(const uint8_t* data, size_t size);
int RunLongTextsInput(const uint8_t* data, size_t size);

// What a harness keeps from one input to the next and must end while the program still runs (a
// window of its own, say): `end` is called before every later clean start, and at exit. Registered
// once however often it is asked.
void FuzzEndAtCleanStart(void (*end)());

// A clean program on the generated system data file: the server starts with the first request, or
// at once (FuzzCleanStartOnGeneratedFile). Each counts as a new start.
void FuzzCleanStart();
void FuzzCleanStartOnGeneratedFile();
// The clean starts so far.
uint64_t FuzzStarts();

// The server the container harnesses share, started once per clean start and closing any
// organisation another harness kept open; the start it was warmed under.
void FuzzWarmServer();
uint64_t FuzzWarmStart();
// The handles of the layer in use now become those each later input must end with.
void FuzzRecountWarmHandles();
// The end of an input on the shared server: no organisation open, no more handles in use than before.
void FuzzEndWarmInput();

// A copy of the sample organisation's folder under that name in the work folder.
std::string FuzzSampleCopy(const std::string& name);
