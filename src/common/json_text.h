#pragma once

#include <QJsonValue>
#include <QString>

namespace vexlo {

// A JSON string literal with non-ASCII characters kept as they are (only quotes, backslashes and
// control characters are escaped).
QString json_quote(const QString& text);
// `json_quote(text)` appended to `out`.
void append_json_quoted(QString& out, QStringView text);

// The text form of any JSON value: strings unchanged, everything else as compact JSON.
QString json_value_text(const QJsonValue& value);

// The truth value of a JSON value: false for false, null, 0, "", [] and {}; true otherwise.
bool json_truth(const QJsonValue& value);

} // namespace vexlo
