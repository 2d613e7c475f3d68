// kalvera-server under load on loopback: 20 clients at once ask "list" 50 times each (1,000
// requests), the server holding 50 shared plans. Every answer is read as the program reads
// it (getUrlText, then the list parser) and must carry all 50 plans; "verloren" counts the
// answers that did not. Reported: requests per second, lost answers, and the load average
// of the machine when the run began. The server runs with its rate limit off, since all
// clients share one address here.
#include "TestSupport.h"

#include "core/Paths.h"
#include "online/Network.h"
#include "online/PlanExchange.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>

namespace {
// Each iteration sends 20 × 50 = 1,000 requests.
constexpr int kClients = 20;
constexpr int kRequestsPerClient = 50;
constexpr int kPlans = 50;

// Owns the server process, its temporary data directory and the temporary program directory of the
// client side. base holds the http address read from the server's output.
struct Server {
    QTemporaryDir data, home;
    QProcess process;
    QString base;

    bool start()
    {
        // With port 0 the address is not known in advance, so it is read from the server's first
        // line of output.
        process.start(QStringLiteral(KALVERA_PROGRAM_DIR "/../tools/kalvera-server"),
                      {QStringLiteral("--data"), data.path(), QStringLiteral("--port"), QStringLiteral("0"),
                       QStringLiteral("--rate"), QStringLiteral("0")});
        // The server gets up to 10 s to print its first line; otherwise startup fails.
        if (!process.waitForReadyRead(10000)) return false;
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("://([^/ ]+)/")).match(QString::fromUtf8(process.readLine()));
        if (!m.hasMatch()) return false;
        base = QStringLiteral("http://") + m.captured(1);
        // The program directory is set before the first client is created.
        setProgramDir(home.path());
        ExchangeClient uploader(ExchangeConfig{base, QStringLiteral("wolkeimfenster"), QStringLiteral("4711")});
        for (int p = 0; p < kPlans; ++p) {
            QList<ExchangeFood> foods;
            // Eight foods per plan at 08:00 to 08:07, with amounts 50 to 57 and numbers "0"
            // followed by 1001+p*8+i. For example, plan 0 gets 01001 to 01008 and plan 49 gets
            // 01393 to 01400.
            for (int i = 0; i < 8; ++i)
                foods << ExchangeFood{QStringLiteral("08:%1").arg(i, 2, 10, QLatin1Char('0')),
                                      QStringLiteral("0%1").arg(1001 + p * 8 + i), QStringLiteral("%1").arg(50 + i),
                                      QStringLiteral("Lebensmittel %1 & Co").arg(i)};
            // The same fingerprint ties the plan name to each of its foods.
            const QString ident = planFingerprint(foods);
            const auto pid = uploader.insertPlanName(ident, QStringLiteral("Plan %1 – Frühstück & mehr").arg(p),
                                                     QStringLiteral("Anna B."));
            // Any failed upload makes start fail, and main then exits with 1.
            if (!pid.ok) return false;
            for (const ExchangeFood& f : foods)
                if (!uploader.insertFoods(f, pid.value, ident).ok) return false;
        }
        return true;
    }
    // The server is asked to stop, killed if it is still running after 5 s, and then waited for.
    ~Server()
    {
        process.terminate();
        if (!process.waitForFinished(5000)) process.kill();
        process.waitForFinished();
    }
};

// Set in main only after a successful start and read by every client thread.
Server* g_server = nullptr;

double loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    // The first field of /proc/loadavg is the 1-minute average; -1 means the file could not be
    // read.
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').value(0).toDouble() : -1;
}

void BM_ListFrom20Clients(benchmark::State& state)
{
    const double load = loadAverage();
    // These are atomic because 20 threads update them at once. They accumulate over all
    // iterations.
    std::atomic<int> complete{0}, lost{0};
    for (auto _ : state) {
        std::vector<std::unique_ptr<QThread>> threads;
        for (int c = 0; c < kClients; ++c) {
            // Each thread has its own client with a distinct second config value, c+1. It captures
            // c by value and the counters by reference.
            threads.emplace_back(QThread::create([&, c] {
                ExchangeClient client(ExchangeConfig{g_server->base, QStringLiteral("wolkeimfenster"),
                                                     QStringLiteral("%1").arg(c + 1)});
                for (int r = 0; r < kRequestsPerClient; ++r) {
                    const auto answer = client.list();
                    // An answer counts as complete only if it is ok, holds exactly 50 plans and
                    // has no malformed entry.
                    if (answer.ok && answer.value.plans.size() == kPlans && answer.value.malformed == 0)
                        ++complete;
                    else
                        ++lost;
                }
            }));
            threads.back()->start();
        }
        // Joining every thread makes each iteration's time cover all 1,000 requests.
        for (auto& t : threads) t->wait();
    }
    const double requests = double(kClients) * kRequestsPerClient;
    // kIsRate divides by the measured time, which is wall-clock time because of UseRealTime.
    state.counters["Anfragen/s"] = benchmark::Counter(requests * double(state.iterations()), benchmark::Counter::kIsRate);
    // This is the average number of answered requests per iteration, which is 1,000 when every
    // request returns.
    state.counters["Anfragen"] = double(complete + lost) / double(state.iterations());
    // Unlike the counter above, this is the total over all iterations.
    state.counters["verloren"] = double(lost);
    state.counters["Last_1min"] = load;
}
BENCHMARK(BM_ListFrom20Clients)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!QFileInfo(QStringLiteral(KALVERA_PROGRAM_DIR "/../tools/kalvera-server")).isFile()) {
        std::fprintf(stderr, "kalvera-server fehlt: erst den ganzen Build ausführen.\n");
        return 1;
    }
    Server server;
    if (!server.start()) {
        std::fprintf(stderr, "Der Server konnte nicht gestartet oder befüllt werden.\n");
        return 1;
    }
    g_server = &server;
    // Each request may take up to 30 s before it counts as failed.
    setUrlTextTimeoutMs(30000);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
