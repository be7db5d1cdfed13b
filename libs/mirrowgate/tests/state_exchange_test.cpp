// The state-model export and import against the modelling tool's stand-in.
#include <gtest/gtest.h>
