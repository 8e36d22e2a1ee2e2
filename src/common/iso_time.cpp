#include "common/iso_time.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>
#include <cstdlib>

namespace vexlo {

namespace {

QString iso_time(double seconds, bool utc)
{
    const qint64 micros = qint64(std::llround(seconds * 1e6));
    // Floor division, so that times before the epoch keep a positive fraction.
    const qint64 whole = micros >= 0 ? micros / 1000000 : -((-micros + 999999) / 1000000);
    const qint64 fraction = micros - whole * 1000000;
    QDateTime moment = QDateTime::fromSecsSinceEpoch(whole, QTimeZone::utc());
    if (!utc)
        moment = moment.toLocalTime();
    QString text = moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (fraction != 0)
        text += QStringLiteral(".%1").arg(fraction, 6, 10, QLatin1Char('0'));
    const int offset = utc ? 0 : moment.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    text += QStringLiteral("%1%2:%3")
                .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                .arg(minutes % 60, 2, 10, QLatin1Char('0'));
    return text;
}

} // namespace

QString local_iso_time(double seconds)
{
    return iso_time(seconds, false);
}

QString utc_iso_time(double seconds)
{
    return iso_time(seconds, true);
}

} // namespace vexlo
