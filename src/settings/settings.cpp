#include "settings/settings.h"

#include "common/file_replace.h"
#include "platform/data_protection.h"
#include "common/json_text.h"
#include "common/logging.h"
#include "settings/paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>

#include <cmath>
#include <optional>

namespace vexlo {

const QString Settings::DEFAULT_CLOUD_URL = QStringLiteral("https://sync.vexlo.app");

namespace {

// Addresses of the service used by older versions; a settings file naming one moves to the default.
const QStringList LEGACY_CLOUD_URLS = {
    QStringLiteral("https://api.vexlo.app"),
    QStringLiteral("https://vexlo.app/api"),
    QStringLiteral("https://cloud.vexlo.app"),
};

constexpr int DEVICE_NAME_MAX = 80;
constexpr int RETENTION_MIN = 1;
constexpr int RETENTION_MAX = 8760;

int clamp_hours(double hours)
{
    if (hours < RETENTION_MIN)
        return RETENTION_MIN;
    if (hours > RETENTION_MAX)
        return RETENTION_MAX;
    return int(hours);
}

// A JSON number (cut toward zero), a boolean, or a decimal whole number in a string; anything else
// is not a retention value.
std::optional<int> read_retention_hours(const QJsonValue& value)
{
    if (value.isDouble())
        return clamp_hours(std::trunc(value.toDouble()));
    if (value.isBool())
        return clamp_hours(value.toBool() ? 1 : 0);
    if (!value.isString())
        return std::nullopt;
    static const QRegularExpression whole(QStringLiteral("^\\s*([+-]?)0*([0-9]+)\\s*$"));
    const auto match = whole.match(value.toString());
    if (!match.hasMatch())
        return std::nullopt;
    const bool negative = match.captured(1) == QLatin1String("-");
    const QString digits = match.captured(2);
    // Any size is accepted: long digit strings only need to be known as "above the maximum".
    const double magnitude = digits.size() > 12 ? 1e12 : digits.toDouble();
    return clamp_hours(negative ? -magnitude : magnitude);
}

QString read_protected_token(const QString& stored)
{
    if (stored.isEmpty())
        return {};
    if (stored.contains(QLatin1Char('.')))
        return stored; // a clear token of an older version; the next save protects it
    const auto blob = QByteArray::fromBase64Encoding(stored.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!blob || blob.decoded.isEmpty())
        return {};
    const auto clear = unprotect_secret(blob.decoded);
    return clear ? QString::fromUtf8(*clear) : QString();
}

QString stored_token(const QString& token)
{
    if (token.isEmpty())
        return {};
    const auto blob = protect_secret(token.toUtf8());
    // Without protection the token is not written at all: the user is signed out after a restart.
    return blob ? QString::fromLatin1(blob->toBase64()) : QString();
}

} // namespace

Settings::Settings(QObject* parent)
    : QObject(parent)
    , device_name(default_device_name())
{
    _save_timer.setSingleShot(true);
    _save_timer.setInterval(SAVE_DELAY_MS);
    connect(&_save_timer, &QTimer::timeout, this, [this] { save(); });
    load();
}

template<typename T> void Settings::assign(T& member, const T& value, const char* key)
{
    if (member == value)
        return;
    member = value;
    emit changed(QString::fromLatin1(key));
    schedule_save();
}

void Settings::schedule_save()
{
    _save_timer.start();
}

void Settings::save_if_pending()
{
    if (_save_timer.isActive())
        save();
}

void Settings::set_hotkey(const QString& value)
{
    assign(hotkey, value, "hotkey");
}

void Settings::set_menu_hotkey(const QString& value)
{
    assign(menu_hotkey, value, "menu_hotkey");
}

void Settings::set_quick_menu_trigger(QuickMenuTrigger value)
{
    assign(quick_menu_trigger, value, "quick_menu_trigger");
}

void Settings::set_expanded_hotkey(const QString& value)
{
    assign(expanded_hotkey, value, "expanded_hotkey");
}

void Settings::set_expanded_layout(bool value)
{
    assign(expanded_layout, value, "expanded_layout");
}

void Settings::set_view_mode(ViewMode value)
{
    assign(view_mode, value, "view_mode");
}

void Settings::set_theme(Theme value)
{
    assign(theme, value, "theme");
}

void Settings::set_device_name(const QString& value)
{
    const QString name = value.trimmed().left(DEVICE_NAME_MAX);
    if (!name.isEmpty())
        assign(device_name, name, "device_name");
}

void Settings::set_retention_enabled(bool value)
{
    assign(retention_enabled, value, "retention_enabled");
}

void Settings::set_retention_hours(int value)
{
    assign(retention_hours, clamp_hours(value), "retention_hours");
}

void Settings::set_sounds_enabled(bool value)
{
    assign(sounds_enabled, value, "sounds_enabled");
}

void Settings::set_cloud_email(const QString& value)
{
    assign(cloud_email, value, "cloud_email");
}

void Settings::set_cloud_token(const QString& value)
{
    assign(cloud_token, value, "cloud_token");
}

void Settings::keep_broken_file()
{
    const QString path = settings_file();
    const QString stem
        = QFileInfo(path).path() + QStringLiteral("/settings-broken-%1").arg(QDateTime::currentSecsSinceEpoch());
    QString kept = stem + QStringLiteral(".json");
    for (int n = 2; QFileInfo::exists(kept); ++n) // an earlier kept file is never replaced
        kept = stem + QStringLiteral("-%1.json").arg(n);
    if (QFile::rename(path, kept)) {
        _broken_file_kept = kept;
        qCWarning(log_settings) << "settings.json could not be read; kept as" << kept << "and defaults are used";
    } else {
        _broken_file_in_place = true;
        qCWarning(log_settings) << "settings.json could not be read nor moved aside; it is left untouched";
    }
}

void Settings::load()
{
    QFile file(settings_file());
    if (!QFileInfo(file.fileName()).isFile())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        keep_broken_file();
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    if (bytes.trimmed().isEmpty())
        return; // an empty file holds nothing worth keeping
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        keep_broken_file();
        return;
    }
    const QJsonObject json = document.object();

    const auto text = [&json](const char* key, QString& member) {
        if (json.contains(QLatin1String(key)))
            member = json_value_text(json.value(QLatin1String(key)));
    };
    const auto flag = [&json](const char* key, bool& member) {
        if (json.contains(QLatin1String(key)))
            member = json_truth(json.value(QLatin1String(key)));
    };
    // A fixed choice: an unknown name keeps the default.
    const auto choice = [&json](const char* key, auto& member, auto parse) {
        if (json.contains(QLatin1String(key))) {
            if (const auto value = parse(json_value_text(json.value(QLatin1String(key)))))
                member = *value;
        }
    };

    text("hotkey", hotkey);
    text("menu_hotkey", menu_hotkey);
    choice("quick_menu_trigger", quick_menu_trigger, parse_quick_menu_trigger);
    text("expanded_hotkey", expanded_hotkey);
    flag("expanded_layout", expanded_layout);
    choice("view_mode", view_mode, parse_view_mode);
    choice("theme", theme, parse_theme);
    if (json.contains(QLatin1String("device_name"))) {
        const QString name = json_value_text(json.value(QLatin1String("device_name"))).trimmed().left(DEVICE_NAME_MAX);
        if (!name.isEmpty())
            device_name = name;
    }
    flag("retention_enabled", retention_enabled);
    if (json.contains(QLatin1String("retention_hours"))) {
        if (const auto hours = read_retention_hours(json.value(QLatin1String("retention_hours"))))
            retention_hours = *hours;
    }
    flag("sounds_enabled", sounds_enabled);
    if (json.contains(QLatin1String("cloud_url"))) {
        QString url = json_value_text(json.value(QLatin1String("cloud_url")));
        while (url.endsWith(QLatin1Char('/')))
            url.chop(1);
        cloud_url = LEGACY_CLOUD_URLS.contains(url) ? DEFAULT_CLOUD_URL : url;
    }
    text("cloud_email", cloud_email);
    if (json.contains(QLatin1String("cloud_token")))
        cloud_token = read_protected_token(json_value_text(json.value(QLatin1String("cloud_token"))));
}

bool Settings::save()
{
    _save_timer.stop();
    if (_broken_file_in_place)
        return false; // the user's unreadable file stays as it is
    const auto text = [](const QString& value) { return json_quote(value); };
    const auto flag = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    const QList<std::pair<const char*, QString>> members = {
        {"hotkey", text(hotkey)},
        {"menu_hotkey", text(menu_hotkey)},
        {"quick_menu_trigger", text(quick_menu_trigger_name(quick_menu_trigger))},
        {"expanded_hotkey", text(expanded_hotkey)},
        {"expanded_layout", flag(expanded_layout)},
        {"view_mode", text(view_mode_name(view_mode))},
        {"theme", text(theme_name(theme))},
        {"device_name", text(device_name)},
        {"retention_enabled", flag(retention_enabled)},
        {"retention_hours", QString::number(retention_hours)},
        {"sounds_enabled", flag(sounds_enabled)},
        {"cloud_url", text(cloud_url)},
        {"cloud_email", text(cloud_email)},
        {"cloud_token", text(stored_token(cloud_token))},
    };
    QStringList parts;
    for (const auto& [key, value] : members)
        parts.append(json_quote(QString::fromLatin1(key)) + QStringLiteral(": ") + value);
    const QByteArray line = (QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}')).toUtf8();

    QDir().mkpath(data_dir());
    // Written through a temporary file so that a crash mid-write cannot leave a half file behind.
    // On a full disk the old file stays: the temporary one is committed only when every byte is in it.
    QSaveFile file(settings_file());
    bool written = file.open(QIODevice::WriteOnly);
    if (written)
        written = write_and_commit(file, line);
    if (!written && !_write_failing)
        qCWarning(log_settings) << "the settings could not be written to" << settings_file() << ":"
                                << file.errorString();
    else if (written && _write_failing)
        qCInfo(log_settings) << "the settings are written again";
    _write_failing = !written;
    return written;
}

} // namespace vexlo
