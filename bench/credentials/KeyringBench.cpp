/*
 * Compares reading a service password from the desktop keyring with reading it from the store.
 * BenchFolder prepares a program folder with the password in one of the two places, and WarmRead
 * then times repeated lookups inside this process. FirstReadAfterStart instead starts this same
 * executable again with a special option; main sees it, runs ReadOnce and answers through the exit
 * code. SharedKeyring has to succeed before any keyring is used, since it points the process at
 * the private bus.
 */
#include "credentials/KeyringModule.h"
#include "credentials/ServiceLogins.h"
#include "store/StoreChoices.h"
#include "support/NoKeyring.h"
#include "support/PrivateKeyring.h"
#include "support/TempProgramFolder.h"

#include <QCoreApplication>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

// A service password read as the launcher and the A8 login read it: from the desktop keyring (a
// real gnome-keyring on a private session bus) beside from the store, once warm and as the first
// read of a fresh process, which loads the keyring module and connects to the bus.

namespace {

const QString Password = QStringLiteral("bench-パスワード-0123456789");
const char* const FirstReadOption = "--first-read";

KeyringModule ProgramKeyring() {
    return KeyringModule(KeyringModule::PathFor(QStringLiteral(PERUKION_BIN_DIR)));
}

// A program folder whose a8net password lives in the keyring or in the store.
struct BenchFolder {
    // The store and logins opened here are local to the constructor; the benchmarks open the
    // folder's store again for their reads.
    explicit BenchFolder(bool inKeyring, Keyring& keyring) {
        auto store = Home.OpenStore();
        NoKeyring none;
        // The cast gives both branches the type Keyring, so the conditional yields a reference to
        // the chosen object and copies nothing.
        ServiceLogins logins(*store, inKeyring ? keyring : static_cast<Keyring&>(none));
        logins.SeedServiceRows();
        logins.StoreEdit(QStringLiteral("a8net"), ServiceLogins::LoginField::ID, QStringLiteral("user"));
        // Must be saved before the password is stored below, because the readers are handed the
        // real keyring in both cases and this choice is what sets the store case apart.
        if (!inKeyring)
            StoreChoices(*store).Save(QStringLiteral("PasswordPlace"), QStringLiteral("store"));
        logins.StoreEdit(QStringLiteral("a8net"), ServiceLogins::LoginField::Password, Password);
    }
    TempProgramFolder Home;
};

// Returns null when the keyring could not be started; the failed start is remembered, not tried
// again.
PrivateKeyring* SharedKeyring() {
    static PrivateKeyring* keyring = [] {
        auto* started = new PrivateKeyring;
        // Set in this process's environment, so the keyring module finds the private bus and child
        // processes inherit the address.
        if (started->Problem().isEmpty())
            qputenv("DBUS_SESSION_BUS_ADDRESS", started->BusAddress().toUtf8());
        return started;
    }();
    return keyring->Problem().isEmpty() ? keyring : nullptr;
}

void WarmRead(benchmark::State& state, bool inKeyring) {
    if (!SharedKeyring()) {
        state.SkipWithError("no test keyring: gnome-keyring-daemon or dbus-run-session is missing");
        return;
    }
    // The same module object serves the setup and the loop, so in the keyring case it has already
    // been used when timing starts.
    KeyringModule keyring = ProgramKeyring();
    BenchFolder folder(inKeyring, keyring);
    auto store = folder.Home.OpenStore();
    ServiceLogins logins(*store, keyring);
    for (auto _ : state) {
        const StoredLogin login = logins.Find(QStringLiteral("a8net"));
        if (login.Password != Password)
            state.SkipWithError("the password did not come back");
    }
}

void PasswordFromKeyring(benchmark::State& state) {
    WarmRead(state, true);
}
BENCHMARK(PasswordFromKeyring)->Unit(benchmark::kMicrosecond);

void PasswordFromStore(benchmark::State& state) {
    WarmRead(state, false);
}
BENCHMARK(PasswordFromStore)->Unit(benchmark::kMicrosecond);

// A fresh process of this program that opens the store and reads the password once.
void FirstReadAfterStart(benchmark::State& state, bool inKeyring) {
    if (!SharedKeyring()) {
        state.SkipWithError("no test keyring: gnome-keyring-daemon or dbus-run-session is missing");
        return;
    }
    KeyringModule keyring = ProgramKeyring();
    BenchFolder folder(inKeyring, keyring);
    for (auto _ : state) {
        QProcess child;
        // The time covers process start, opening the store and the lookup. The child compares the
        // password itself and exits with 0 if it matches.
        child.start(QCoreApplication::applicationFilePath(),
                    {QString::fromLatin1(FirstReadOption), folder.Home.Path()});
        if (!child.waitForFinished(30000) || child.exitCode() != 0)
            state.SkipWithError("the reading process failed");
    }
}

void FirstPasswordFromKeyring(benchmark::State& state) {
    FirstReadAfterStart(state, true);
}
BENCHMARK(FirstPasswordFromKeyring)->Unit(benchmark::kMillisecond)->Iterations(20);

void FirstPasswordFromStore(benchmark::State& state) {
    FirstReadAfterStart(state, false);
}
BENCHMARK(FirstPasswordFromStore)->Unit(benchmark::kMillisecond)->Iterations(20);

// The file name is appended directly, so the folder must end with a slash. A store that does not
// open and a wrong password both give 1.
int ReadOnce(const QString& folder) {
    StoreDb::OpenResult opened =
        StoreDb::Open(folder + QStringLiteral("afdata.mdb"), Settings::Defaults().DatabasePassword);
    if (!opened.Store)
        return 1;
    KeyringModule keyring = ProgramKeyring();
    return ServiceLogins(*opened.Store, keyring).Find(QStringLiteral("a8net")).Password == Password ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    // Tested before Google Benchmark sees the arguments, so the child reads once and exits without
    // running benchmarks.
    if (argc == 3 && qstrcmp(argv[1], FirstReadOption) == 0)
        return ReadOnce(QString::fromLocal8Bit(argv[2]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
