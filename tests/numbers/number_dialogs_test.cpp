#include "tests/numbers/numbers_fixture.h"
