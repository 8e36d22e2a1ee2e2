#pragma once

// Small timing helpers shared by the benchmark programs. Each figure is printed on one line, and where a
// reference is measured in the same run, as a ratio to it, so figures compare across machines.

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTextStream>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace vexlo::bench {

// A field of /proc/self/status in KiB ("VmRSS:", "VmHWM:"); 0 where there is none.
inline qint64 status_kib(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// Median wall time of `repetitions` runs of `work`, in milliseconds; `setup` runs untimed before each.
inline double median_ms(int repetitions, const std::function<void()>& work, const std::function<void()>& setup = {})
{
    std::vector<double> samples;
    samples.reserve(repetitions);
    for (int i = 0; i < repetitions; ++i) {
        if (setup)
            setup();
        QElapsedTimer timer;
        timer.start();
        work();
        samples.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

inline void print_figure(const QString& name, double value, const QString& unit)
{
    std::printf("%s: %.3f %s\n", qPrintable(name), value, qPrintable(unit));
    std::fflush(stdout);
}

inline void print_ratio(
    const QString& name, double value_ms, double reference_ms, const QString& reference, double goal = 0)
{
    const double ratio = reference_ms > 0 ? value_ms / reference_ms : 0;
    if (goal > 0)
        std::printf("%s: %.3f ms = %.2f x %s (%.3f ms), goal <= %.2f: %s\n", qPrintable(name), value_ms, ratio,
            qPrintable(reference), reference_ms, goal, ratio <= goal ? "met" : "MISSED");
    else
        std::printf("%s: %.3f ms = %.2f x %s (%.3f ms)\n", qPrintable(name), value_ms, ratio, qPrintable(reference),
            reference_ms);
    std::fflush(stdout);
}

inline void print_header(const char* program)
{
    std::printf("# %s on %d cores\n", program, QThread::idealThreadCount());
    std::fflush(stdout);
}

} // namespace vexlo::bench
