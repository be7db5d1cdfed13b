#include "app/diagram/tests/diagram_fixture.h"
