// The whole program with a full history (2000 entries): how soon after its start a copy is captured, and
// what it costs while nothing happens (wake-ups and CPU per second). References measured in the same run:
// a bare Qt program's start to its first event-loop turn, and the same bare program idling.
//
// The same program is also the helpers: --bare (a QApplication that reports its first event-loop turn
// and then idles) and --writer (owns the clipboard and sets a new text every few milliseconds).

#include "bench_util.h"
#include "history/history_store.h"
#include "settings/paths.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <time.h>

#include <cstdio>
#include <vector>

using namespace vexlo;

namespace {

qint64 monotonic_ns()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

int run_bare(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTimer::singleShot(0, &app, [] {
        std::printf("turn %lld\n", static_cast<long long>(monotonic_ns()));
        std::fflush(stdout);
    });
    return app.exec();
}

int run_writer(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    int counter = 0;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, &app,
        [&] { QGuiApplication::clipboard()->setText(QStringLiteral("start-up copy %1").arg(++counter)); });
    timer.start();
    return app.exec();
}

// Voluntary and involuntary context switches of every thread, and the CPU time of all of them in ns.
struct ProcessCost {
    qint64 switches = 0;
    qint64 cpu_ns = 0;
};

ProcessCost cost_of(qint64 pid)
{
    ProcessCost cost;
    const QDir task_dir(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& name : task_dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString task = task_dir.filePath(name);
        QFile status(task + QStringLiteral("/status"));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : status.readAll().split('\n')) {
                if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
                    cost.switches += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
            }
        }
        QFile schedstat(task + QStringLiteral("/schedstat"));
        if (schedstat.open(QIODevice::ReadOnly))
            cost.cpu_ns += schedstat.readAll().split(' ').value(0).toLongLong();
    }
    return cost;
}

// Wake-ups per second and CPU milliseconds per second of a running process over `seconds`.
std::pair<double, double> idle_cost(qint64 pid, int seconds)
{
    const ProcessCost before = cost_of(pid);
    if (before.cpu_ns == 0)
        std::fprintf(stderr, "no CPU time readable for process %lld\n", static_cast<long long>(pid));
    QThread::sleep(seconds);
    const ProcessCost after = cost_of(pid);
    return {double(after.switches - before.switches) / seconds, (after.cpu_ns - before.cpu_ns) / 1e6 / seconds};
}

void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.kill();
    process.waitForFinished(3000);
}

void fill_history(int texts)
{
    HistoryStore store;
    store.begin_batch();
    for (int i = 0; i < texts; ++i)
        store.add_text(QStringLiteral("stored entry %1 with some words in it").arg(i));
    store.end_batch();
    store.close();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--bare")
        return run_bare(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--writer")
        return run_writer(argc, argv);

    QCoreApplication app(argc, argv);
    bench::print_header("app_bench");
    const QString executable = QCoreApplication::applicationDirPath() + QStringLiteral("/../src/app/vexlo");
    if (!QFile::exists(executable)) {
        std::printf("app_bench: %s is missing\n", qPrintable(executable));
        return 1;
    }
    QTemporaryDir home;
    qputenv("LOCALAPPDATA", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
    fill_history(2000);
    const int rounds = qEnvironmentVariableIntValue("VEXLO_BENCH_ROUNDS") > 0
        ? qEnvironmentVariableIntValue("VEXLO_BENCH_ROUNDS")
        : 10;

    // Reference: a bare Qt program from its start to its first event-loop turn.
    std::vector<double> bare_ms;
    QProcess bare;
    for (int i = 0; i < rounds; ++i) {
        const qint64 started = monotonic_ns();
        bare.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--bare")});
        bare.waitForReadyRead(10000);
        const QList<QByteArray> words = bare.readLine().trimmed().split(' ');
        if (words.value(0) == "turn")
            bare_ms.push_back((words.value(1).toLongLong() - started) / 1e6);
        if (i + 1 < rounds)
            stop(bare);
    }
    QThread::sleep(1);
    const auto [bare_wakeups, bare_cpu] = idle_cost(bare.processId(), 10);
    stop(bare);

    // The program, while another one copies a new text every 5 ms: the first copy it captures.
    QProcess writer;
    writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--writer")});
    writer.waitForStarted(5000);
    QThread::msleep(300);
    std::vector<double> first_capture_ms;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("vexlo.controller.debug=true"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::SeparateChannels);
    // waitForReadyRead() waits for the current read channel only: on stdout it would sleep out each
    // timeout while the log line already sits in the stderr buffer, and round the figure up to 20 ms steps.
    program.setReadChannel(QProcess::StandardError);
    for (int i = 0; i < rounds; ++i) {
        const qint64 started = monotonic_ns();
        program.start(executable, {QStringLiteral("--background")});
        QByteArray seen;
        const QDeadlineTimer deadline(15000);
        while (!seen.contains("a clipboard change was handled") && !deadline.hasExpired()
            && program.state() != QProcess::NotRunning) {
            program.waitForReadyRead(20);
            seen += program.readAllStandardError();
        }
        if (seen.contains("a clipboard change was handled"))
            first_capture_ms.push_back((monotonic_ns() - started) / 1e6);
        if (i + 1 < rounds)
            stop(program);
    }
    stop(writer);
    std::sort(bare_ms.begin(), bare_ms.end());
    std::sort(first_capture_ms.begin(), first_capture_ms.end());
    const double bare_median = bare_ms.empty() ? 0 : bare_ms[bare_ms.size() / 2];
    const double capture_median = first_capture_ms.empty() ? 0 : first_capture_ms[first_capture_ms.size() / 2];
    bench::print_ratio(QStringLiteral("start-up with 2000 entries until the first copy is captured (median of %1)")
                           .arg(first_capture_ms.size()),
        capture_median, bare_median, QStringLiteral("a bare Qt program's start to its first event-loop turn"));

    // The same program with nothing happening, after it settled.
    QThread::sleep(2);
    program.readAllStandardError();
    const auto [wakeups, cpu] = idle_cost(program.processId(), 10);
    std::printf("idle over 10 s: %.1f wake-ups/s (goal 0: %s), %.3f ms CPU per second; a bare idle Qt program: "
                "%.1f wake-ups/s, %.3f ms CPU per second\n",
        wakeups, wakeups < 0.5 ? "met" : "MISSED", cpu, bare_wakeups, bare_cpu);
    std::fflush(stdout);
    stop(program);
    return 0;
}
