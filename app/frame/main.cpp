// Entry of the main program.
#include "app/frame/startup.h"

int main(int argc, char** argv) { return ProcyraMain(argc, argv); }
