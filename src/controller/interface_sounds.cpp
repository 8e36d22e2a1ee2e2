#include "controller/interface_sounds.h"

#include "common/file_replace.h"
#include "platform/sound_player.h"
#include "settings/paths.h"
#include "settings/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <numbers>

Q_LOGGING_CATEGORY(lc_sounds, "vexlo.sounds", QtInfoMsg)

namespace vexlo {
namespace {

constexpr double rise_seconds = 0.003;
constexpr double second_note_at = 0.062;

double rise(double t)
{
    return std::min(1.0, t / rise_seconds);
}

double sine(double frequency, double t)
{
    return std::sin(2.0 * std::numbers::pi * frequency * t);
}

double duration_of(UiSound kind)
{
    switch (kind) {
    case UiSound::remove:
        return 0.07;
    case UiSound::success:
        return 0.135;
    case UiSound::copy:
        break;
    }
    return 0.06;
}

double value_at(UiSound kind, double t)
{
    switch (kind) {
    case UiSound::copy:
        return (sine(920, t) + 0.32 * sine(1460, t)) * rise(t) * std::exp(-46 * t) * 720;
    case UiSound::remove:
        return (sine(430, t) + 0.22 * sine(690, t)) * rise(t) * std::exp(-42 * t) * 520;
    case UiSound::success: {
        const bool second = t >= second_note_at;
        const double since_note = second ? t - second_note_at : t;
        const double frequency = second ? 880 : 660;
        return sine(frequency, since_note) * rise(since_note) * std::exp(-34 * since_note) * 620;
    }
    }
    return 0;
}

void put_u32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void put_u16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

} // namespace

UiSound ui_sound_from_name(const QString& name)
{
    if (name == QLatin1String("remove"))
        return UiSound::remove;
    if (name == QLatin1String("success"))
        return UiSound::success;
    return UiSound::copy;
}

QString ui_sound_name(UiSound kind)
{
    switch (kind) {
    case UiSound::remove:
        return QStringLiteral("remove");
    case UiSound::success:
        return QStringLiteral("success");
    case UiSound::copy:
        break;
    }
    return QStringLiteral("copy");
}

QVector<qint16> ui_sound_samples(UiSound kind)
{
    const int count = std::max(1, int(std::lround(duration_of(kind) * ui_sound_sample_rate)));
    QVector<qint16> samples(count);
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / ui_sound_sample_rate;
        // Halves go to the even neighbour (the default rounding mode of nearbyint).
        const double rounded = std::nearbyint(value_at(kind, t));
        samples[i] = qint16(std::clamp(rounded, -32768.0, 32767.0));
    }
    return samples;
}

QByteArray ui_sound_wav(UiSound kind)
{
    const QVector<qint16> samples = ui_sound_samples(kind);
    const quint32 data_bytes = quint32(samples.size()) * 2;
    QByteArray out;
    out.reserve(44 + int(data_bytes));
    out.append("RIFF", 4);
    put_u32(out, 36 + data_bytes);
    out.append("WAVE", 4);
    out.append("fmt ", 4);
    put_u32(out, 16); // PCM format chunk
    put_u16(out, 1); // PCM
    put_u16(out, 1); // mono
    put_u32(out, ui_sound_sample_rate);
    put_u32(out, ui_sound_sample_rate * 2); // bytes per second
    put_u16(out, 2); // bytes per frame
    put_u16(out, 16); // bits per sample
    out.append("data", 4);
    put_u32(out, data_bytes);
    for (const qint16 sample : samples)
        put_u16(out, quint16(sample));
    return out;
}

QString write_ui_sound_file(UiSound kind)
{
    const QString folder = sounds_dir();
    if (!QDir().mkpath(folder)) {
        qCInfo(lc_sounds) << "sounds folder cannot be created";
        return {};
    }
    const QString path = folder + QLatin1Char('/') + ui_sound_name(kind) + QStringLiteral(".wav");
    const QFileInfo existing(path);
    if (existing.isFile() && existing.size() > 64)
        return path;
    const QByteArray wav = ui_sound_wav(kind);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !write_and_commit(file, wav)) {
        qCInfo(lc_sounds) << "sound file cannot be written";
        return {};
    }
    return path;
}

UiSounds::UiSounds(Settings& settings, SoundPlayer& player)
    : _settings(settings)
    , _player(player)
{
}

QString UiSounds::ensure_ui_sound(UiSound kind)
{
    const auto it = _paths.constFind(int(kind));
    if (it != _paths.constEnd())
        return *it;
    const QString path = write_ui_sound_file(kind);
    if (!path.isEmpty())
        _paths.insert(int(kind), path);
    return path;
}

void UiSounds::play_ui_notification(UiSound kind)
{
    if (!_player.available())
        return;
    const QString path = ensure_ui_sound(kind);
    if (!path.isEmpty())
        _player.play(path);
}

void UiSounds::play_ui_sound(UiSound kind)
{
    if (_settings.sounds_enabled)
        play_ui_notification(kind);
}

} // namespace vexlo
