// The folder of the running program file, as the start-up and the help command need it.
#pragma once

// Writes the drive and directory of the running program file, ending with a separator, into the
// caller's buffer of at least 260 characters (built from the full module path split into drive,
// directory, file name and extension).
void GetProgramFolder(char* buffer);
