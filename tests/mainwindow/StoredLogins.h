#pragma once

// The helper now lives in tests/support; this name stays for the tests that still include it here.
#include "support/StoredLogins.h"
