// Runs a fuzz target's saved inputs once each, without libFuzzer: the crashes it once found and
// its seeds become an ordinary test of every build.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cstdint>
#include <cstdio>

// Defined by the fuzz target linked with this main; C linkage makes the names match.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

// Returns 1 only for a file that cannot be read. A failed property does not come back here, as
// FuzzFailure aborts the whole replay.
int RunFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return 1;
    }
    const QByteArray bytes = file.readAll();
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                           static_cast<std::size_t>(bytes.size()));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Has to come before the first input, since targets set up their application object and store
    // in it.
    LLVMFuzzerInitialize(&argc, &argv);
    int failures = 0;
    int inputs = 0;
    for (int i = 1; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        // A path that does not exist is no directory either, so it reaches RunFile and counts as a
        // failure.
        if (!QFileInfo(path).isDir()) {
            failures += RunFile(path);
            ++inputs;
            continue;
        }
        QDirIterator entries(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            failures += RunFile(entries.next());
            ++inputs;
        }
    }
    std::printf("%d inputs replayed\n", inputs);
    // Unreadable files are in the printed total as well: three files with one unreadable print 3
    // and exit with 1.
    return failures == 0 ? 0 : 1;
}
