// The hotkey text grammar and the double-tap recogniser, fed with timed key events.

#include "controller/double_modifier_hotkey.h"
#include "controller/hotkey_parts.h"

#include <QSignalSpy>
#include <QtTest>

using namespace vexlo;

namespace {

constexpr quint32 norepeat = hotkey_flags::mod_norepeat;

// One key event of a script: "<key><v|^>@<seconds>", for example "ctrl v@0.2" for Ctrl down at 0.2 s.
// Keys: ctrl, shift, alt, altgr, c (the letter C), f5. A "*" after the arrow marks a key the program sent
// itself ("ctrl v*@0.1").
struct ScriptEvent {
    int key = 0;
    bool down = false;
    bool synthetic = false;
    double at = 0;
};

ScriptEvent parse_event(const QString& text)
{
    static const QHash<QString, int> keys {{QStringLiteral("ctrl"), Qt::Key_Control},
        {QStringLiteral("shift"), Qt::Key_Shift}, {QStringLiteral("alt"), Qt::Key_Alt},
        {QStringLiteral("altgr"), Qt::Key_AltGr}, {QStringLiteral("c"), Qt::Key_C}, {QStringLiteral("f5"), Qt::Key_F5}};
    const QStringList words = text.split(QLatin1Char(' '));
    ScriptEvent event;
    event.key = keys.value(words.at(0));
    QString rest = words.at(1);
    event.synthetic = rest.contains(QLatin1Char('*'));
    rest.remove(QLatin1Char('*'));
    event.down = rest.startsWith(QLatin1Char('v'));
    event.at = rest.mid(2).toDouble();
    return event;
}

} // namespace

class HotkeyLogicTest : public QObject {
    Q_OBJECT

private slots:
    void hotkey_parts_table_data()
    {
        QTest::addColumn<QString>("sequence");
        QTest::addColumn<bool>("registrable");
        QTest::addColumn<uint>("modifiers");
        QTest::addColumn<uint>("virtual_key");
        QTest::addColumn<QKeyCombination>("combination");

        const auto row = [](const char* name, const char* sequence, uint modifiers, uint vk, QKeyCombination qt) {
            QTest::newRow(name) << QString::fromUtf8(sequence) << true << modifiers << vk << qt;
        };
        const auto refused = [](const char* name, const char* sequence) {
            QTest::newRow(name) << QString::fromUtf8(sequence) << false << 0u << 0u << QKeyCombination();
        };
        row("Ctrl+Alt+V", "Ctrl+Alt+V", 0x4003, 0x56,
            QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_V));
        row("ctrl + shift + f12", "ctrl + shift + f12", 0x4006, 0x7B,
            QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_F12));
        row("Alt+Space", "Alt+Space", 0x4001, 0x20, QKeyCombination(Qt::AltModifier, Qt::Key_Space));
        row("Hyper+X drops the unknown modifier", "Hyper+X", 0x4000, 0x58, QKeyCombination(Qt::Key_X));
        row("Meta+Space", "Meta+Space", 0x4008, 0x20, QKeyCombination(Qt::MetaModifier, Qt::Key_Space));
        row("Win+1", "Win+1", 0x4008, 0x31, QKeyCombination(Qt::MetaModifier, Qt::Key_1));
        row("F1", "F1", norepeat, 0x70, QKeyCombination(Qt::Key_F1));
        row("Shift+F24", "Shift+F24", 0x4004, 0x87, QKeyCombination(Qt::ShiftModifier, Qt::Key_F24));
        row("Ctrl+Tab", "Ctrl+Tab", 0x4002, 0x09, QKeyCombination(Qt::ControlModifier, Qt::Key_Tab));
        row("Ctrl+Esc", "Ctrl+Esc", 0x4002, 0x1B, QKeyCombination(Qt::ControlModifier, Qt::Key_Escape));
        row("Ctrl+Return", "Ctrl+Return", 0x4002, 0x0D, QKeyCombination(Qt::ControlModifier, Qt::Key_Return));
        row("Ctrl+Enter", "Ctrl+Enter", 0x4002, 0x0D, QKeyCombination(Qt::ControlModifier, Qt::Key_Return));
        row("lower-case letter", "ctrl+alt+e", 0x4003, 0x45,
            QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_E));
        row("Ctrl+Alt+0", "Ctrl+Alt+0", 0x4003, 0x30,
            QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_0));
        row("Ctrl+V", "Ctrl+V", 0x4002, 0x56, QKeyCombination(Qt::ControlModifier, Qt::Key_V));
        row("Ctrl+Alt+Shift+Meta+Z", "Ctrl+Alt+Shift+Meta+Z", 0x400F, 0x5A,
            QKeyCombination(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::MetaModifier, Qt::Key_Z));
        refused("Ctrl+Del", "Ctrl+Del");
        refused("empty key part", "Ctrl+");
        refused("F25", "F25");
        refused("F0", "F0");
        refused("empty text", "");
        refused("only blanks", "   ");
        refused("Ctrl+Home", "Ctrl+Home");
        refused("punctuation", "Ctrl+,");
        refused("two letters", "Ctrl+AB");
        refused("Cyrillic letter", "Ctrl+Ж");
        refused("plus as key", "Ctrl++");
        refused("modifier only", "Ctrl");
    }

    void hotkey_parts_table()
    {
        QFETCH(QString, sequence);
        QFETCH(bool, registrable);
        const std::optional<HotkeyParts> parts = hotkey_parts(sequence);
        QCOMPARE(parts.has_value(), registrable);
        QCOMPARE(hotkey_combination(sequence).has_value(), registrable);
        if (!registrable)
            return;
        QFETCH(uint, modifiers);
        QFETCH(uint, virtual_key);
        QFETCH(QKeyCombination, combination);
        QCOMPARE(uint(parts->modifiers), modifiers);
        QCOMPARE(uint(parts->virtual_key), virtual_key);
        QCOMPARE(*hotkey_combination(sequence), combination);
    }

    void double_tap_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QList<double>>("activations"); // the times at which the menu opens

        const auto row = [](const char* name, const char* mode, QStringList script, QList<double> activations) {
            QTest::newRow(name) << QString::fromLatin1(mode) << script << activations;
        };
        row("two quick taps", "double_ctrl", {"ctrl v@0", "ctrl ^@0.2", "ctrl v@0.35", "ctrl ^@0.5"}, {0.5});
        row("second release 0.5 s after the first", "double_ctrl",
            {"ctrl v@0", "ctrl ^@0.2", "ctrl v@0.5", "ctrl ^@0.7"}, {});
        row("a third tap pairs with the late second", "double_ctrl",
            {"ctrl v@0", "ctrl ^@0.2", "ctrl v@0.5", "ctrl ^@0.7", "ctrl v@0.9", "ctrl ^@1.0"}, {1.0});
        row("long press then a quick tap", "double_ctrl", {"ctrl v@0", "ctrl ^@0.6", "ctrl v@0.7", "ctrl ^@0.8"}, {});
        row("long press resets a waiting tap", "double_ctrl",
            {"ctrl v@0", "ctrl ^@0.1", "ctrl v@0.2", "ctrl ^@0.8", "ctrl v@0.9", "ctrl ^@1.0"}, {});
        row("Ctrl+C then a tap", "double_ctrl",
            {"ctrl v@0", "c v@0.1", "c ^@0.15", "ctrl ^@0.2", "ctrl v@0.3", "ctrl ^@0.4"}, {});
        row("a key between the taps does not cancel", "double_ctrl",
            {"ctrl v@0", "ctrl ^@0.1", "c v@0.15", "c ^@0.2", "ctrl v@0.25", "ctrl ^@0.35"}, {0.35});
        row("taps at the limits", "double_ctrl", {"ctrl v@1", "ctrl ^@1.55", "ctrl v@1.6", "ctrl ^@2.0"}, {2.0});
        row("tap just over the press limit", "double_ctrl", {"ctrl v@1", "ctrl ^@1.1", "ctrl v@1.2", "ctrl ^@1.751"},
            {});
        row("auto-repeat while held", "double_ctrl",
            {"ctrl v@0", "ctrl v@0.1", "ctrl v@0.15", "ctrl ^@0.2", "ctrl v@0.3", "ctrl v@0.35", "ctrl ^@0.4"}, {0.4});
        row("four taps open it twice", "double_ctrl",
            {"ctrl v@0", "ctrl ^@0.1", "ctrl v@0.2", "ctrl ^@0.3", "ctrl v@0.4", "ctrl ^@0.5", "ctrl v@0.6",
                "ctrl ^@0.7"},
            {0.3, 0.7});
        row("three taps open it once", "double_ctrl",
            {"ctrl v@0", "ctrl ^@0.1", "ctrl v@0.2", "ctrl ^@0.3", "ctrl v@0.4", "ctrl ^@0.5"}, {0.3});
        row("the program's own Ctrl is ignored", "double_ctrl",
            {"ctrl v*@0", "ctrl ^*@0.01", "ctrl v*@0.1", "ctrl ^*@0.11"}, {});
        row("own Ctrl+V between user taps changes nothing", "double_ctrl",
            {"ctrl v@0", "ctrl ^@0.1", "ctrl v*@0.15", "c v*@0.15", "c ^*@0.15", "ctrl ^*@0.15", "ctrl v@0.2",
                "ctrl ^@0.3"},
            {0.3});
        row("own V while the user holds Ctrl does not spoil the tap", "double_ctrl",
            {"ctrl v@0", "c v*@0.05", "c ^*@0.05", "ctrl ^@0.1", "ctrl v@0.2", "ctrl ^@0.3"}, {0.3});
        row("Shift taps in Ctrl mode", "double_ctrl", {"shift v@0", "shift ^@0.1", "shift v@0.2", "shift ^@0.3"}, {});
        row("Shift taps in Shift mode", "double_shift", {"shift v@0", "shift ^@0.1", "shift v@0.2", "shift ^@0.3"},
            {0.3});
        row("Ctrl between Shift taps spoils the second", "double_shift",
            {"shift v@0", "shift ^@0.1", "shift v@0.2", "ctrl v@0.22", "ctrl ^@0.25", "shift ^@0.3"}, {});
        row("Alt and AltGr mixed", "double_alt", {"alt v@0", "alt ^@0.1", "altgr v@0.2", "altgr ^@0.3"}, {0.3});
        row("hotkey mode watches nothing", "hotkey", {"ctrl v@0", "ctrl ^@0.1", "ctrl v@0.2", "ctrl ^@0.3"}, {});
        row("release without a press", "double_ctrl", {"ctrl ^@0.1", "ctrl v@0.2", "ctrl ^@0.3"}, {});
    }

    void double_tap()
    {
        QFETCH(QString, mode);
        QFETCH(QStringList, script);
        QFETCH(QList<double>, activations);

        double now = 100.0;
        DoubleModifierHotkey trigger(*parse_quick_menu_trigger(mode), true, [&now] { return now; });
        QList<double> seen;
        connect(&trigger, &DoubleModifierHotkey::activated, this, [&] { seen.append(now - 100.0); });
        for (const QString& text : script) {
            const ScriptEvent event = parse_event(text);
            QVERIFY2(event.key != 0, qPrintable(text));
            now = 100.0 + event.at;
            trigger.handle_key(event.key, event.down, event.synthetic);
        }
        QCOMPARE(seen.size(), activations.size());
        for (qsizetype i = 0; i < seen.size(); ++i)
            QVERIFY(qAbs(seen.at(i) - activations.at(i)) < 1e-6);
    }

    void configure_rules()
    {
        double now = 10.0;
        DoubleModifierHotkey trigger(QuickMenuTrigger::double_alt, true, [&now] { return now; });
        QVERIFY(trigger.available());
        QVERIFY(trigger.enabled());
        QCOMPARE(trigger.mode(), QuickMenuTrigger::double_alt);

        trigger.configure(QuickMenuTrigger::hotkey);
        QVERIFY(!trigger.enabled());
        QCOMPARE(trigger.mode(), QuickMenuTrigger::double_ctrl);

        // A reconfiguration forgets a tap that waits for its pair.
        QSignalSpy spy(&trigger, &DoubleModifierHotkey::activated);
        trigger.configure(QuickMenuTrigger::double_ctrl);
        trigger.handle_key(Qt::Key_Control, true, false);
        now += 0.1;
        trigger.handle_key(Qt::Key_Control, false, false);
        trigger.configure(QuickMenuTrigger::double_ctrl);
        now += 0.1;
        trigger.handle_key(Qt::Key_Control, true, false);
        now += 0.1;
        trigger.handle_key(Qt::Key_Control, false, false);
        QCOMPARE(spy.count(), 0);

        trigger.close();
        QVERIFY(!trigger.available());
        QVERIFY(!trigger.enabled());
        trigger.configure(QuickMenuTrigger::double_ctrl);
        QVERIFY(!trigger.enabled()); // nothing is watched any more

        DoubleModifierHotkey blind(QuickMenuTrigger::double_ctrl, false);
        QVERIFY(!blind.available());
        QVERIFY(!blind.enabled());
    }
};

QTEST_GUILESS_MAIN(HotkeyLogicTest)
#include "test_hotkey_logic.moc"
