#pragma once

#include <QtGlobal>
#include <gtest/gtest.h>
#include <string>

// Ends a test that needs a program the machine lacks: skipped on a developer's machine, failed
// under CI=true, where the package lists promise every program the tests run, so that a test
// which uses one cannot hide behind a skip there.
#define PERUKION_SKIP_FOR_MISSING_PROGRAM(reason)                                                            \
    do {                                                                                                     \
        const std::string why = (reason);                                                                    \
        if (qgetenv("CI") == "true")                                                                         \
            FAIL() << why                                                                                    \
                   << " (under CI every program the tests run is installed: scripts/install-deps.sh)";       \
        GTEST_SKIP() << why;                                                                                 \
    } while (false)
