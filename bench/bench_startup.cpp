// Start-up of the real program on a copy of the shipped database, up to the shown main
// window (the program's start-up check ends right after the first show).
// Reported: the wall time of a whole run (process start to exit, "Time"), the program's own
// time from main() to the shown window ("to_window_ms") and the CPU time of a run
// ("cpu_ms"), which does not depend on how busy the machine is.
#include "TestSupport.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace {
double childCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}
}  // namespace

static void BM_StartupToShownWindow(benchmark::State& state)
{
    const QString program = QStringLiteral(KALVERA_PROGRAM_DIR "/kalvera");
    if (!QFileInfo(program).isExecutable() || !QFileInfo(shippedDatabasePath()).isFile()) {
        state.SkipWithError("the program and the shipped database are made by the full build");
        return;
    }
    QTemporaryDir dir;
    const QString home = dir.path() + QStringLiteral("/");
    QFile::copy(shippedDatabasePath(), home + QStringLiteral("Daten.mdb"));
    QFile::setPermissions(home + QStringLiteral("Daten.mdb"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const QStringList arguments = {QStringLiteral("--check-startup"), QStringLiteral("--home"), home};
    const QRegularExpression reported(QStringLiteral("Startzeit: (\\d+) ms"));

    double toWindow = 0;
    const double cpuBefore = childCpuMs();
    for (auto _ : state) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, arguments);
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            state.SkipWithError("start-up failed");
            return;
        }
        const auto m = reported.match(QString::fromUtf8(p.readAllStandardOutput()));
        toWindow += m.captured(1).toDouble();
    }
    const double runs = double(state.iterations());
    state.counters["to_window_ms"] = toWindow / runs;
    state.counters["cpu_ms"] = (childCpuMs() - cpuBefore) / runs;
}
BENCHMARK(BM_StartupToShownWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
