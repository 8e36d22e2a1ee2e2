#pragma once

#include "history/clip_item.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <optional>

namespace vexlo {

class ClipboardWriter;
class CloudSync;
class HistoryStore;
class RapidCopySet;
class Selection;
class SmartPaste;
class UiSounds;

// Puts history entries back on the clipboard: one entry, the multi-selection, and the copies that must
// first download an original from the cloud. Every write goes through the clipboard writer, so nothing
// copied here comes back as a new entry.
class CopyActions : public QObject {
    Q_OBJECT

public:
    // Originals of cloud images awaited by one copy of the multi-selection.
    struct PendingMultiCopy {
        QStringList local_paths; // the images at hand when the copy started
        QString text;
        QStringList requested; // remote names, in the order they were asked for
        QHash<QString, QString> arrived; // remote name → cached original

        bool awaits(const QString& name) const { return requested.contains(name); }
        bool complete() const { return arrived.size() == requested.size(); }
    };

    CopyActions(HistoryStore& store, ClipboardWriter& writer, Selection& selection, UiSounds& sounds,
        SmartPaste& smart_paste, CloudSync* cloud_sync, QObject* parent = nullptr);

    // Gets the originals the set awaits before an ordinary copy looks at them.
    RapidCopySet* rapid_copy = nullptr;
    std::optional<PendingMultiCopy> pending_multi_copy;
    // Set by a quick paste that waits for a download: the copy of the arrival then asks for the paste keys
    // instead of playing the copy sound.
    bool quick_paste_download_after_copy = false;
    bool quick_paste_attachment_after_copy = false;

    // The common writer of files and text. Files alone go out as the desktop's file list unless they are
    // several images; text with files, text alone and several images as the mixed block. Ends the
    // multi-selection and plays the copy sound once written; false when nothing was written.
    bool set_mixed_clipboard(const QStringList& paths, const QString& text_payload = {});
    void copy_item(const ClipItemPtr& item);
    // The selected texts (trimmed, an empty line between them) with the selected images; attachments of the
    // selection are not copied.
    void copy_selected_items();
    void copy_images_to_clipboard(const ClipItems& items, const QString& text_payload);

    // Arrivals of cloud downloads asked for by the copies.
    void multi_copy_downloaded_image(const QByteArray& data, const QString& file_name);
    void copy_downloaded_attachment(const QString& temporary, const QString& file_name, const QString& original_name);
    void copy_downloaded_image(const QByteArray& data, const QString& file_name);

    // Stores downloaded image bytes in the images folder as {sha256}{suffix}; the path, or empty when
    // the file cannot be written.
    static QString cache_original_image(const QByteArray& data, const QString& file_name);
    // The downloaded copy of a cloud attachment becomes the local file of its entries.
    void remember_attachment_local_path(const QString& file_name, const QString& target);

    // Connects the cloud client's download arrivals to the handlers above.
    void connect_cloud();

    // Attachments downloaded for a copy go here, as {files}/{name}; copies the temporary file there (unless
    // it is that file) and deletes it. The target path, or empty when the copy failed.
    static QString take_downloaded_attachment(
        const QString& temporary, const QString& file_name, const QString& original_name);

signals:
    // The history changed (an entry's local file): the views should show it.
    void history_changed();
    // 100 ms after the copy of a download that a quick paste waits for: time to send the paste keys.
    void paste_keys_wanted();

private:
    void finish_copy();
    void request_paste_keys();

    HistoryStore& _store;
    ClipboardWriter& _writer;
    Selection& _selection;
    UiSounds& _sounds;
    SmartPaste& _smart_paste;
    CloudSync* _cloud_sync;
};

// True for several files that are all images (".bmp", ".gif", ".jpg", ".png", ".jpeg", ".webp"): such a
// copy goes out as inline pictures rather than as a file list.
bool several_images(const QStringList& paths);
// The suffix a downloaded image is stored and saved under: the remote name's own when it is ".gif",
// ".jpg", ".png", ".jpeg" or ".webp" (lower case), else ".png".
QString downloaded_image_suffix(const QString& file_name);

} // namespace vexlo
