// The outside library Orvanti: conversion of 16-bit organisation files into the 32-bit container
// layout. The main program hands it the path of an organisation file before it examines the file.
#pragma once

#include <cstdint>

extern "C" {
// Converts the 16-bit organisation file named by `path` (a 260-byte buffer) in place; the buffer
// may be rewritten to name the converted file. 0 when the file named afterwards is one the caller
// can examine, 1 when it was not converted.
int32_t Org_16_To_32_Conversion(char* path);
// How many times the converter was called (for tests).
int32_t OrvantiCallCount();
void ResetOrvantiForTests();
}  // extern "C"
