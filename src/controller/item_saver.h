#pragma once

#include "history/clip_item.h"

#include <QHash>
#include <QObject>

#include <functional>

namespace vexlo {

class CloudSync;
class CopyActions;
class Selection;

// Saves history entries as files the user chooses: a text as UTF-8 ".txt", an image and an attachment
// byte for byte. Entries that exist only in the cloud are downloaded first and written where the user
// asked once they arrive.
class ItemSaver : public QObject {
    Q_OBJECT

public:
    // The questions to the user; an empty answer means the dialog was left without a choice.
    struct Dialogs {
        // A file to save to: title, proposed path (folder and default name), filter.
        std::function<QString(const QString& title, const QString& proposed_path, const QString& filter)> save_file;
        std::function<QString(const QString& title, const QString& start_folder)> folder;
    };

    ItemSaver(Selection& selection, CopyActions& copy_actions, CloudSync* cloud_sync, QObject* parent = nullptr);

    Dialogs dialogs;
    // Where the dialogs start: the last folder chosen in this run, else the user's downloads folder.
    QString start_folder;
    // Remote file name → the path the user chose for it, until the download arrives.
    QHash<QString, QString> pending_save_targets;

    // A card's "download": a text as a file, an attachment, or an image (all selected images when this one
    // is selected together with other images).
    void download_image_from_menu(const ClipItemPtr& item);
    // The selection bar's download: the selected images, then the selected attachments.
    void download_selected_images();
    void download_images(const ClipItems& items);
    void save_image_item(const ClipItemPtr& item, const QString& target);
    void save_downloaded_image(const QByteArray& data, const QString& file_name);
    void download_attachments(const ClipItems& items);
    void save_downloaded_attachment(const QString& temporary, const QString& file_name, const QString& original_name);
    bool save_text_item(const ClipItem& item, const QString& target);

    static QString default_text_filename(const ClipItem& item);
    // "vexlo-image-{stamp}{suffix}" alone, "vexlo-{index:02}-{stamp}{suffix}" for the index-th of several.
    static QString default_image_filename(const ClipItem& item, int index = 0);
    static QString default_attachment_filename(const ClipItem& item);

    void connect_cloud();

signals:
    // A file was written where the user asked.
    void item_saved(const QString& path);
    // A file could not be written: a message for the user.
    void save_failed(const QString& message);

private:
    QString proposed(const QString& name) const;
    void remember_folder(const QString& path_or_folder, bool is_folder);
    void save_attachment_to(const ClipItemPtr& item, const QString& target, const QString& download_name);
    bool copy_file_with_times(const QString& source, const QString& target);
    bool write_bytes(const QByteArray& data, const QString& target, bool text);
    bool prepare_folder(const QString& target);
    void report_write_failure(const QString& target);

    Selection& _selection;
    CopyActions& _copy_actions;
    CloudSync* _cloud_sync;
};

} // namespace vexlo
