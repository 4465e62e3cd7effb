#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>

// The least a Qt program does to answer: its application object and one line out, then the same
// quick exit as the tool's. The start rows show it beside sqlite3 as the floor a Qt tool stands on.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QTextStream out(stdout);
    out << QCoreApplication::arguments().size() << '\n';
    out.flush();
    std::fflush(nullptr);
    std::_Exit(0);
}
