#pragma once

#include "browser/BrowserKind.h"

// The Chromium-family browsers (Chromium, Chrome, Edge, Brave, Vivaldi), driven over the DevTools
// protocol on the pipe their keeper holds.
const BrowserKind& ChromiumKind();
