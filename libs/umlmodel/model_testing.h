// Hooks for tests and fuzz harnesses of the UML model: a clean start (no model, the OID counter
// back at its first draw) and a clock for the counter's seed. The platform's test reset runs the
// clean start as well.
#pragma once

#include <cstdint>

// Destroys the process's model without telling any observer (the tests' observers may be gone),
// sets the OID counter back to 0 and restores the system clock.
void UmlModelResetForTests();
// The clock whose seconds seed the OID counter at its first draw; null restores the system clock.
void UmlModelSetClockForTests(int64_t (*clock)());
