// What the pipe and the keeper cost: starting the browser through a keeper, attaching to a
// running one, and one script call through the keeper and straight over the pipe.
#include "browser/chromium/BrowserLocator.h"
#include "browser/chromium/ChromiumFactory.h"
#include "browser/chromium/ChromiumPipeLaunch.h"
#include "browser/chromium/DevToolsConnection.h"
#include "browser/keeper/KeeperClient.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>

namespace {

// Names no field to wait for, so any page that WaitForPage reports as found will do. A call that
// gives no value and a page not found within 15000 ms both come out as false.
bool ContentLoaded(BrowserSession& session) {
    const std::optional<PageSeen> seen = session.WaitForPage({}, 15000);
    return seen && seen->Found;
}

// The keeper benchmarks pass a profile inside their own temporary folder. BM_ScriptCallOverThePipe
// passes an empty one and takes only ExtraArguments, so both transports run the browser with the
// same extra switches.
BrowserOptions HeadlessChromium(const QString& profile) {
    BrowserOptions options;
    options.KeeperProgram = QStringLiteral(PERUKION_PROGRAM);
    options.ProfileFolder = profile;
    options.ExtraArguments = {QStringLiteral("--headless=new"),
                              QStringLiteral("--disable-gpu"),
                              QStringLiteral("--disable-background-networking"),
                              QStringLiteral("--disable-component-update"),
                              QStringLiteral("--disable-sync"),
                              QStringLiteral("--disable-extensions")};
    options.CommandTimeoutMs = 10000;
    options.LaunchTimeoutMs = 15000;
    return options;
}

// Ends the keeper (and with its pipe the browser) the factory started.
void EndKept(const ChromiumFactory& factory) {
    // Only the keepers are signalled. The loop after this one just waits, relying on each browser
    // to end once its keeper's pipe is gone.
    for (qint64 pid : factory.KeeperProcessIds())
        ::kill(static_cast<pid_t>(pid), SIGTERM);
    for (qint64 pid : factory.LaunchedProcessIds()) {
        QElapsedTimer waited;
        waited.start();
        // Signal 0 delivers nothing and only tests that the process exists. The 5 s limit is
        // counted for each process anew. Waiting here keeps a browser from still using the profile
        // when the caller's QTemporaryDir deletes it.
        while (::kill(static_cast<pid_t>(pid), 0) == 0 && waited.elapsed() < 5000)
            ::usleep(20000);
    }
}

// The library expects seconds: 250,000,000 ns become 0.25. The value counts only for a benchmark
// registered with UseManualTime.
void SetSeconds(benchmark::State& state, const QElapsedTimer& clock) {
    state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
}

// From nothing running to a session whose window has its first page: keeper, browser, pipe.
void BM_LaunchThroughKeeper(benchmark::State& state) {
    for (auto _ : state) {
        // A new folder each time makes every launch start with an empty profile. It is declared
        // before the factory and therefore deleted after it.
        QTemporaryDir root;
        ChromiumFactory factory(HeadlessChromium(root.filePath(QStringLiteral("profile"))));
        QElapsedTimer clock;
        clock.start();
        auto session = factory.Create();
        // The order matters: a null session stops the test before it is dereferenced, and the page
        // is waited for only when the window has opened.
        if (!session || !session->OpenWindow(QStringLiteral("data:text/html,<input name=login>")) ||
            !ContentLoaded(*session)) {
            // Without a session only the factory can say what failed.
            state.SkipWithError(qPrintable(session ? session->LastError() : factory.Error()));
            EndKept(factory);
            return;
        }
        // Read before the session and keeper are ended, so shutting down is not part of the
        // figure.
        SetSeconds(state, clock);
        session.reset();
        EndKept(factory);
    }
}
// The count is fixed because each iteration starts a whole browser.
BENCHMARK(BM_LaunchThroughKeeper)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// A later run: connect to the running keeper, check it and read its hello.
void BM_AttachThroughKeeper(benchmark::State& state) {
    QTemporaryDir root;
    ChromiumFactory factory(HeadlessChromium(root.filePath(QStringLiteral("profile"))));
    // Held through the loop so that the keeper and browser are already running for each Create
    // there. Their start falls before the loop and is not timed.
    auto first = factory.Create();
    if (!first) {
        state.SkipWithError(qPrintable(factory.Error()));
        return;
    }
    for (auto _ : state) {
        // The session goes out of scope at the end of the iteration, so the time covers closing it
        // as well as attaching.
        auto session = factory.Create();
        if (!session) {
            state.SkipWithError(qPrintable(factory.Error()));
            break;
        }
    }
    // The session is released while its keeper still runs, and only then is the keeper ended.
    first.reset();
    EndKept(factory);
}
BENCHMARK(BM_AttachThroughKeeper)->Unit(benchmark::kMicrosecond)->Iterations(200);

// One script in a page, as each field check and fill is: through the keeper.
void BM_ScriptCallThroughKeeper(benchmark::State& state) {
    QTemporaryDir root;
    ChromiumFactory factory(HeadlessChromium(root.filePath(QStringLiteral("profile"))));
    auto session = factory.Create();
    if (!session || !session->OpenWindow(QStringLiteral("data:text/html,<input name=login>")) ||
        !ContentLoaded(*session)) {
        state.SkipWithError(qPrintable(session ? session->LastError() : factory.Error()));
        EndKept(factory);
        return;
    }
    for (auto _ : state) {
        // The page holds one input of this name. A result that tests false ends the run with the
        // session's error.
        if (!session->CountByName(QStringLiteral("login"))) {
            state.SkipWithError(qPrintable(session->LastError()));
            break;
        }
    }
    session.reset();
    EndKept(factory);
}
BENCHMARK(BM_ScriptCallThroughKeeper)->Unit(benchmark::kMicrosecond)->Iterations(500);

// The same script straight over the pipe, as a headless run without a keeper does.
void BM_ScriptCallOverThePipe(benchmark::State& state) {
    QTemporaryDir root;
    const QString profile = root.filePath(QStringLiteral("profile"));
    auto started = ChromiumPipeLaunch::Start(
        BrowserLocator::Find(QString()),
        ChromiumPipeLaunch::Arguments(profile, HeadlessChromium(QString()).ExtraArguments), profile);
    if (!started) {
        state.SkipWithError(qPrintable(started.Message()));
        return;
    }
    auto launch = started.Take();
    // Takes the channel out of the launch, which stays in scope to the end. Being declared later,
    // the connection is destroyed before it.
    DevToolsConnection connection(launch->TakeChannel());
    const DevToolsReply target =
        connection.Call(QStringLiteral("Target.createTarget"),
                        {{QStringLiteral("url"), QStringLiteral("about:blank")}}, QString(), 15000);
    // With flatten the page's commands travel over this same connection, told apart by the session
    // ID that each later Call passes along.
    const DevToolsReply attached =
        connection.Call(QStringLiteral("Target.attachToTarget"),
                        {{QStringLiteral("targetId"), target.Result.value(QStringLiteral("targetId"))},
                         {QStringLiteral("flatten"), true}},
                        QString(), 15000);
    const QString session = attached.Result.value(QStringLiteral("sessionId")).toString();
    // Covers both calls above: without a target ID the attach cannot give a session, and a missing
    // sessionId reads as an empty string.
    if (session.isEmpty()) {
        state.SkipWithError("no page session");
        return;
    }
    for (auto _ : state) {
        // Asks for the value itself in the reply, so an iteration is one round trip. The page is
        // about:blank, where the script finds no such field and the length is 0.
        const DevToolsReply reply = connection.Call(
            QStringLiteral("Runtime.evaluate"),
            {{QStringLiteral("expression"), QStringLiteral("document.getElementsByName(\"login\").length")},
             {QStringLiteral("returnByValue"), true}},
            session, 10000);
        if (!reply.Ok) {
            state.SkipWithError(qPrintable(reply.Message));
            break;
        }
    }
}
BENCHMARK(BM_ScriptCallOverThePipe)->Unit(benchmark::kMicrosecond)->Iterations(500);

} // namespace
