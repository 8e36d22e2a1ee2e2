#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

class QImage;
class QImageReader;

namespace vexlo {

// What two images are compared by: a reduced picture of the image, cheap enough to keep for every image
// near the front of the history.
struct ImageSignature {
    int width = 0; // original size, with the orientation stored in the file applied
    int height = 0;
    qint64 file_size = 0;
    quint64 difference_hash = 0; // 9 × 8 grey picture, one bit per horizontal neighbour pair
    QByteArray sample; // 32 × 32 pixels, 8-bit RGB, row by row
};

// The picture a signature is taken from fits within 64 × 64 pixels. The decoder reduces to at most twice
// that and a smooth scaling does the rest: a JPEG decoder's own reduction (an eighth, three eighths...)
// alone blurs and shifts sharp edges so much that a thumbnail no longer matches its original.
constexpr int SIGNATURE_REDUCED_EDGE = 64;
constexpr int SIGNATURE_DECODE_EDGE = 2 * SIGNATURE_REDUCED_EDGE;
constexpr int SIGNATURE_SAMPLE_EDGE = 32;

// Decodes through `reader` (which must apply the stored orientation) reduced while reading, scales the
// result to fit 64 × 64 and signs it; none when the image cannot be decoded.
std::optional<ImageSignature> sign_image(QImageReader& reader, qint64 file_size);
// Signs an image already decoded in memory the way reading its lossless encoding would.
std::optional<ImageSignature> sign_decoded_image(const QImage& image, qint64 file_size);

// The pixel-wise comparison of two signatures: aspect ratio, then the difference hash, then the samples.
bool signatures_visually_equal(const ImageSignature& first, const ImageSignature& second);

// Signatures by file; the key names the file's path, size and modification time, so a rewritten file is
// signed again. Results that could not be decoded are remembered too, so a damaged file is read once.
// With a file attached, the cache is read from it on first use and new signatures are kept there by
// `persist`, so a restart does not decode every recent image again.
class ImageSignatureCache {
public:
    static constexpr int CAPACITY = 1024;

    // "path|size|mtime-ns"; empty when the file cannot be examined. `file_size` receives the size.
    static QString key_of(const QString& path, qint64* file_size = nullptr);

    // Null when the key is unknown; otherwise the cached result (which may itself be none).
    const std::optional<ImageSignature>* find(const QString& key);
    void insert(const QString& key, std::optional<ImageSignature> signature);
    // Empties the memory (the file stays for the next attach).
    void clear();
    int size() const { return int(_entries.size()); }

    // Where the signatures are kept between runs; empty for memory only. Empties the memory.
    void attach_file(const QString& path);
    // Writes the signatures made since the last call; false when the file could not be written.
    bool persist();

private:
    void _load();

    QHash<QString, std::optional<ImageSignature>> _entries;
    QString _file;
    bool _loaded = true;
    bool _rewrite = false; // the file holds more (or other) than the memory: write it whole
    QList<QString> _unsaved; // keys signed since the last persist, in order
};

} // namespace vexlo
