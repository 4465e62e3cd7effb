#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// What one run of a program gave back.
struct ToolRun {
    bool Finished = false; // ended on its own within the wait
    int ExitCode = -1;     // -1 after a crash or when it did not end in time
    QString Out;
    QString Err;
};

// perukion-cli or perukion as a child process, run as from a shell. Each tool has a runtime
// folder of its own, so that Qt's notice about a missing one stays off the error stream.
class CliTool {
public:
    static QString CliPath();
    static QString ProgramPath();

    explicit CliTool(QString program = CliPath());
    ~CliTool();

    // Adds a variable to the environment the program inherits from the test.
    void SetEnvironment(const QString& name, const QString& value);
    // Runs the program to its end and reads its output as UTF-8. A program that has not ended
    // after timeoutMs fails the test and is killed.
    ToolRun Run(const QStringList& arguments, int timeoutMs = 60000);
    // The same, with this process's event loop running meanwhile (a fake site of the test answers).
    ToolRun RunServing(const QStringList& arguments, int timeoutMs = 60000);
    // Starts the program and returns at once, for a test that ends it itself.
    QProcess& Start(const QStringList& arguments);

private:
    QString Program;
    QTemporaryDir RuntimeFolder;
    QProcessEnvironment Environment;
    std::unique_ptr<QProcess> Process;
};

// One run of perukion-cli.
ToolRun RunCli(const QStringList& arguments, int timeoutMs = 60000);

// One run of perukion-cli by an ordinary user, so that file permissions hold: as root, the tool
// runs as nobody through setpriv, and the folder (with everything in it) is handed to nobody.
ToolRun RunCliAsUser(const QString& folder, const QStringList& arguments, int timeoutMs = 60000);
// Makes a file or folder read-only for RunCliAsUser's user (its owner).
bool ChangeMode(const QString& path, unsigned mode);
