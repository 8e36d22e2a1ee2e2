#pragma once

#include <QString>

namespace vexlo {

// Seconds since the Unix epoch as ISO 8601 text, with microseconds only when there are any.
// Local time with the local UTC offset: "2026-12-20T23:05:01.250000+03:00".
QString local_iso_time(double seconds);
// The same instant in UTC: "2026-12-20T20:05:01.250000+00:00".
QString utc_iso_time(double seconds);

} // namespace vexlo
