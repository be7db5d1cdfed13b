// The harness of the flow diagram control's diagram section (the part of a model file the control
// reads through Serial): an input is read as a section by a control made without a window. A section
// read well is written again, read into a fresh control and written once more to the same bytes; a
// refused one leaves the control's objects as they were. Its seeds are sections the control writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// 0 when the input was read as a diagram section, 1 when it was refused.
int RunDiagramSection(const uint8_t* data, size_t size);
// The same in the harness's own fuzz program, which links the diagram controls alone: the platform
// and the diagram module start once, and an input that leaves a handle of the layer behind breaks a
// property.
int RunDiagramSectionFuzzInput(const uint8_t* data, size_t size);
// Named sections written by the control: an empty class diagram, a class diagram with two classes
// and a link, one with every array of an object full, an activity diagram with a swimlane.
std::vector<std::pair<std::string, std::string>> DiagramSectionSeeds();
// Damaged forms of the class diagram (a schema of 11, a count past its array, a name longer than
// the data, a reference where a new object belongs): {name, bytes}.
std::vector<std::pair<std::string, std::string>> DiagramSectionReproducers();
