#pragma once

#include "import/A8Login.h"

class Settings;

// What the import window says when an A8 login ended without a report date, for a run without a
// window that says the same.
namespace A8LoginMessage {

QString Text(const A8Login::Result& result, const Settings& settings);

} // namespace A8LoginMessage
