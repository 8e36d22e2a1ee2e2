#pragma once

// The copy-back classes on stand-ins of the platform: a recording clipboard writer and sound player, a
// smart paste that records what it was asked to arm, a real history store in a temporary data folder.

#include "controller/copy_actions.h"
#include "controller/interface_sounds.h"
#include "controller/item_saver.h"
#include "controller/rapid_copy_set.h"
#include "controller/selection.h"
#include "controller/smart_paste.h"
#include "history/history_store.h"
#include "platform/fake/fake_clipboard_writer.h"
#include "platform/fake/fake_sound_player.h"
#include "settings/settings.h"
#include "test_env.h"

#include <QBuffer>
#include <QDir>
#include <QImage>

#include <memory>

namespace vexlo::test {

struct RecordingSmartPaste : SmartPaste {
    bool accept = true;
    QList<QList<ClipboardPart>> armed;
    int cancels = 0;
    bool prepare_smart_paste_sequence(const QList<ClipboardPart>& sequence) override
    {
        armed.append(sequence);
        return accept;
    }
    void cancel_smart_paste() override { ++cancels; }
};

inline QByteArray png_of(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline QImage pattern_image(int width, int height, int seed = 0)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x + seed * 40) % 256, (y * 3) % 256, (x * y + seed) % 256));
    return image;
}

struct CopyBack {
    explicit CopyBack(CloudSync* cloud = nullptr)
        : store(std::make_unique<HistoryStore>())
        , selection(*store)
        , sounds(settings, player)
        , actions(*store, writer, selection, sounds, smart_paste, cloud)
        , rapid(writer, sounds, smart_paste, cloud)
        , saver(selection, actions, cloud)
    {
        settings.sounds_enabled = true;
        actions.rapid_copy = &rapid;
        rapid.hooks.item_key = [this](const ClipItem& item) { return selection.item_key(item); };
        rapid.hooks.monotonic_now = [this] { return clock; };
    }

    // Entries put straight into the history, newest first as the store keeps them.
    ClipItemPtr add_text(const QString& text, const QString& html = {})
    {
        auto item = make_clip_item(ClipKind::text, text, 1709647629 + store->items.size(), text);
        item->rich_html = html;
        store->items.prepend(item);
        return item;
    }
    ClipItemPtr add_image_file(const QString& name, const QImage& image)
    {
        const QString path = home.path(QStringLiteral("pictures/") + name);
        write_file(path, png_of(image));
        auto item = make_clip_item(ClipKind::image, path, 1709647629, name);
        store->items.prepend(item);
        return item;
    }
    ClipItemPtr add_cloud_image(const QString& remote_name)
    {
        const QString path = home.path(QStringLiteral("thumbs/") + remote_name);
        write_file(path, png_of(pattern_image(8, 8)));
        auto item = make_clip_item(ClipKind::image, path, 1709647629, remote_name);
        item->is_thumbnail = true;
        item->remote_file_name = remote_name;
        store->items.prepend(item);
        return item;
    }
    ClipItemPtr add_attachment(const QString& name, const QByteArray& bytes, bool local = true)
    {
        const QString path = home.path(QStringLiteral("docs/") + name);
        if (local)
            write_file(path, bytes);
        auto item = make_clip_item(ClipKind::attachment, local ? path : QString(), 1709647629, name);
        item->original_name = name;
        item->size_bytes = bytes.size();
        store->items.prepend(item);
        return item;
    }
    QString file(const QString& name, const QByteArray& bytes)
    {
        const QString path = home.path(QStringLiteral("docs/") + name);
        write_file(path, bytes);
        return path;
    }

    TempDataHome home;
    Settings settings;
    std::unique_ptr<HistoryStore> store;
    FakeClipboardWriter writer;
    FakeSoundPlayer player;
    RecordingSmartPaste smart_paste;
    Selection selection;
    UiSounds sounds;
    CopyActions actions;
    RapidCopySet rapid;
    ItemSaver saver;
    double clock = 1000.0;
};

} // namespace vexlo::test
