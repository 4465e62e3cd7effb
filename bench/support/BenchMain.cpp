#include "platform/FontSubstitutions.h"

#include <QApplication>
#include <benchmark/benchmark.h>

// Every benchmark program runs without a display and with the program's own fonts, so that what
// it draws measures as the program draws it.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    FontSubstitutions::Install();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
