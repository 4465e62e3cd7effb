#pragma once

#include "browser/BrowserKind.h"

// Firefox, driven over WebDriver BiDi through the one session its keeper holds.
const BrowserKind& FirefoxKind();
