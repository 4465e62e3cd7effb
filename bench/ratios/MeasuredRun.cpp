/*
 * Runs one program by fork and exec and takes its time and peak memory from the moment it ends.
 * The wait for the tool's background backup comes after both figures are read.
 */
#include "MeasuredRun.h"

#include "BackupRow.h"

#include <QElapsedTimer>
#include <QFile>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

MeasuredRun RunMeasured(const QString& program, const QStringList& arguments) {
    std::vector<std::string> texts{QFile::encodeName(program).toStdString()};
    for (const QString& argument : arguments)
        texts.push_back(argument.toLocal8Bit().toStdString());
    std::vector<char*> argv;
    // The pointers are taken once all texts are stored, as a growing vector would move the strings
    // and leave earlier pointers dangling.
    for (std::string& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    QElapsedTimer timer;
    timer.start();
    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("cannot fork");
    // The child allocates nothing, as its arguments were built before the fork. When execv
    // returns, _exit ends the child without running the parent's exit handlers, and 127 reaches
    // the check below.
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    // wait4 gives the usage of this child alone; a signal during the wait just repeats it.
    while (::wait4(child, &status, 0, &usage) < 0) {
        if (errno != EINTR)
            throw std::runtime_error("cannot wait for " + texts.front());
    }
    MeasuredRun run;
    run.Ms = static_cast<double>(timer.nsecsElapsed()) * 1e-6;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(texts.front() + " " + (texts.size() > 1 ? texts.at(1) : "") + " failed");
    // Linux counts the maximum resident set in KiB.
    run.PeakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    WaitForBackgroundBackup(arguments);
    return run;
}
