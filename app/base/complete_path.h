// Whether a path names a file completely: a drive, a folder and a file name or extension, written
// with backslashes ("C:\Orgs\Sales.org").
#pragma once

int IsCompletePath(const char* path);
