// The three synthesised feedback sounds: the WAV bytes of each kind against their formulas, the files in
// the data folder, and playing only when the user switched sounds on.

#include "controller/interface_sounds.h"
#include "platform/fake/fake_sound_player.h"
#include "settings/paths.h"
#include "settings/settings.h"
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <QtTest>

#include <cmath>
#include <numbers>

using namespace vexlo;

namespace {

quint32 u32_at(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}
quint16 u16_at(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}
qint16 sample_at(const QByteArray& wav, int index)
{
    return qFromLittleEndian<qint16>(wav.constData() + 44 + 2 * index);
}

// The formulas as the sound designer wrote them, evaluated independently of the program's code.
double expected_value(const QString& kind, int i)
{
    const double t = i / 24000.0;
    const auto s = [](double f, double x) { return std::sin(2 * std::numbers::pi * f * x); };
    const auto r = [](double x) { return std::min(1.0, x / 0.003); };
    if (kind == QLatin1String("copy"))
        return (s(920, t) + 0.32 * s(1460, t)) * r(t) * std::exp(-46 * t) * 720;
    if (kind == QLatin1String("remove"))
        return (s(430, t) + 0.22 * s(690, t)) * r(t) * std::exp(-42 * t) * 520;
    const double tp = t < 0.062 ? t : t - 0.062;
    const double f = t < 0.062 ? 660 : 880;
    return s(f, tp) * r(tp) * std::exp(-34 * tp) * 620;
}

} // namespace

class TestInterfaceSounds : public QObject {
    Q_OBJECT

private slots:
    void wav_bytes_follow_the_formula_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("samples");
        QTest::newRow("copy") << "copy" << 1440;
        QTest::newRow("remove") << "remove" << 1680;
        QTest::newRow("success") << "success" << 3240;
    }
    void wav_bytes_follow_the_formula()
    {
        QFETCH(QString, kind);
        QFETCH(int, samples);
        const QByteArray wav = ui_sound_wav(ui_sound_from_name(kind));
        QCOMPARE(wav.size(), 44 + 2 * samples);
        QCOMPARE(wav.left(4), QByteArray("RIFF"));
        QCOMPARE(u32_at(wav, 4), quint32(wav.size() - 8));
        QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
        QCOMPARE(u32_at(wav, 16), 16u);
        QCOMPARE(u16_at(wav, 20), quint16(1)); // PCM
        QCOMPARE(u16_at(wav, 22), quint16(1)); // mono
        QCOMPARE(u32_at(wav, 24), 24000u);
        QCOMPARE(u32_at(wav, 28), 48000u);
        QCOMPARE(u16_at(wav, 32), quint16(2));
        QCOMPARE(u16_at(wav, 34), quint16(16));
        QCOMPARE(wav.mid(36, 4), QByteArray("data"));
        QCOMPARE(u32_at(wav, 40), quint32(2 * samples));

        QCOMPARE(sample_at(wav, 0), qint16(0)); // the rise starts from silence
        int peak = 0;
        for (int i = 0; i < samples; ++i) {
            const double expected = std::nearbyint(expected_value(kind, i));
            QVERIFY2(std::abs(sample_at(wav, i) - expected) <= 0, qPrintable(QStringLiteral("sample %1").arg(i)));
            peak = std::max(peak, std::abs(int(sample_at(wav, i))));
        }
        QVERIFY(peak > 100);
        QVERIFY(peak < 1000); // quiet by construction
    }

    void a_few_samples_by_hand()
    {
        // copy, i = 72 (3 ms): the rise is complete; 920 Hz and 1460 Hz at t = 0.003.
        const QByteArray wav = ui_sound_wav(UiSound::copy);
        const double t = 72 / 24000.0;
        const double v = (std::sin(2 * std::numbers::pi * 920 * t) + 0.32 * std::sin(2 * std::numbers::pi * 1460 * t))
            * std::exp(-46 * t) * 720;
        QCOMPARE(sample_at(wav, 72), qint16(std::nearbyint(v)));
        // success: the second note starts again from silence at 0.062 s (sample 1488).
        const QByteArray success = ui_sound_wav(UiSound::success);
        QCOMPARE(sample_at(success, 1488), qint16(0));
        QVERIFY(sample_at(success, 1487) != 0);
    }

    void other_names_are_the_copy_sound()
    {
        QCOMPARE(ui_sound_from_name(QStringLiteral("beep")), UiSound::copy);
        QCOMPARE(ui_sound_from_name(QString()), UiSound::copy);
        QCOMPARE(ui_sound_from_name(QStringLiteral("remove")), UiSound::remove);
    }

    void plays_only_when_switched_on()
    {
        test::TempDataHome home;
        Settings settings;
        FakeSoundPlayer player;
        UiSounds sounds(settings, player);
        settings.sounds_enabled = false;
        sounds.play_ui_sound(QStringLiteral("copy"));
        QVERIFY(player.played.isEmpty());
        QVERIFY(!QFileInfo::exists(sounds_dir())); // no file either

        // The settings dialog's preview plays whatever the setting says.
        sounds.play_ui_notification(UiSound::success);
        QCOMPARE(player.played, QStringList {sounds_dir() + QStringLiteral("/success.wav")});

        settings.sounds_enabled = true;
        sounds.play_ui_sound(QStringLiteral("unknown"));
        QCOMPARE(player.played.last(), sounds_dir() + QStringLiteral("/copy.wav"));
        QCOMPARE(test::read_file(player.played.last()), ui_sound_wav(UiSound::copy));
    }

    void truncated_files_are_made_again_and_paths_remembered()
    {
        test::TempDataHome home;
        const QString path = sounds_dir() + QStringLiteral("/remove.wav");
        QVERIFY(test::write_file(path, QByteArray(64, 'x')));
        Settings settings;
        settings.sounds_enabled = true;
        FakeSoundPlayer player;
        UiSounds sounds(settings, player);
        QCOMPARE(sounds.ensure_ui_sound(UiSound::remove), path);
        QCOMPARE(test::read_file(path), ui_sound_wav(UiSound::remove));

        // A file of more than 64 bytes is used as it is.
        QVERIFY(test::write_file(sounds_dir() + QStringLiteral("/copy.wav"), QByteArray(65, 'y')));
        sounds.play_ui_sound(UiSound::copy);
        QCOMPARE(test::read_file(sounds_dir() + QStringLiteral("/copy.wav")), QByteArray(65, 'y'));

        // The folder removed during the run: the remembered path is played (and fails quietly).
        QVERIFY(QDir(sounds_dir()).removeRecursively());
        sounds.play_ui_sound(UiSound::remove);
        QCOMPARE(player.played.last(), path);
        QVERIFY(!QFileInfo::exists(path));
    }

    void an_unwritable_folder_costs_nothing()
    {
        test::TempDataHome home;
        // A file where the sounds folder should be.
        QVERIFY(test::write_file(sounds_dir(), QByteArray("not a folder")));
        Settings settings;
        settings.sounds_enabled = true;
        FakeSoundPlayer player;
        UiSounds sounds(settings, player);
        sounds.play_ui_sound(UiSound::copy);
        QVERIFY(player.played.isEmpty());
        QCOMPARE(sounds.ensure_ui_sound(UiSound::copy), QString());
    }
};

QTEST_GUILESS_MAIN(TestInterfaceSounds)
#include "test_interface_sounds.moc"
