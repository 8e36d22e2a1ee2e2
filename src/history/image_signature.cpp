#include "history/image_signature.h"

#include "history/image_signature_file.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <bit>
#include <chrono>
#include <cmath>
#include <filesystem>

namespace vexlo {
namespace {

constexpr double MAX_ASPECT_DIFFERENCE = 0.012;
constexpr int MAX_HASH_DISTANCE = 8;
constexpr double MAX_MEAN_DIFFERENCE = 3.5;
constexpr double MAX_RMS_DIFFERENCE = 7.0;

QSize fit_within(const QSize& size, int edge)
{
    return size.scaled(edge, edge, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

// The size to decode at: reduced only when the image exceeds the decode box.
QSize decode_size(const QSize& size)
{
    if (size.width() <= SIGNATURE_DECODE_EDGE && size.height() <= SIGNATURE_DECODE_EDGE)
        return size;
    return fit_within(size, SIGNATURE_DECODE_EDGE);
}

QImage reduce(const QImage& decoded, const QSize& original)
{
    return decoded.scaled(
        fit_within(original, SIGNATURE_REDUCED_EDGE), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Signs a picture that fits 64 × 64.
ImageSignature sign_reduced(const QImage& reduced, const QSize& original, qint64 file_size)
{
    ImageSignature signature;
    signature.width = original.width();
    signature.height = original.height();
    signature.file_size = file_size;

    const QImage sample
        = reduced.scaled(SIGNATURE_SAMPLE_EDGE, SIGNATURE_SAMPLE_EDGE, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
              .convertToFormat(QImage::Format_RGB888);
    const int row_bytes = SIGNATURE_SAMPLE_EDGE * 3;
    signature.sample.reserve(SIGNATURE_SAMPLE_EDGE * row_bytes);
    for (int y = 0; y < sample.height(); ++y)
        signature.sample.append(reinterpret_cast<const char*>(sample.constScanLine(y)), row_bytes);

    const QImage grey = reduced.scaled(9, 8, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_Grayscale8);
    quint64 hash = 0;
    for (int y = 0; y < 8; ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < 8; ++x) {
            hash <<= 1;
            if (row[x] > row[x + 1])
                hash |= 1;
        }
    }
    signature.difference_hash = hash;
    return signature;
}

} // namespace

std::optional<ImageSignature> sign_image(QImageReader& reader, qint64 file_size)
{
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty())
        return std::nullopt;
    QSize original = stored;
    if (reader.autoTransform() && (reader.transformation() & QImageIOHandler::TransformationRotate90))
        original.transpose();
    // The decoder reduces while decoding (a large JPEG at an eighth of its size), so large files stay cheap.
    const QSize decode = decode_size(stored);
    if (decode != stored)
        reader.setScaledSize(decode);
    const QImage decoded = reader.read();
    if (decoded.isNull())
        return std::nullopt;
    return sign_reduced(reduce(decoded, original), original, file_size);
}

std::optional<ImageSignature> sign_decoded_image(const QImage& image, qint64 file_size)
{
    if (image.isNull())
        return std::nullopt;
    // A lossless file of this image reads back in one of these formats; reducing the same pixels the
    // same way gives the signature that reading the file would.
    const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    const QImage source = image.format() == format ? image : image.convertToFormat(format);
    const QSize decode = decode_size(image.size());
    const QImage decoded
        = decode == image.size() ? source : source.scaled(decode, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return sign_reduced(reduce(decoded, image.size()), image.size(), file_size);
}

bool signatures_visually_equal(const ImageSignature& first, const ImageSignature& second)
{
    const double r1 = double(first.width) / std::max(1, first.height);
    const double r2 = double(second.width) / std::max(1, second.height);
    const double larger = std::max(r1, r2);
    if (larger > 0 && std::abs(r1 - r2) / larger > MAX_ASPECT_DIFFERENCE)
        return false;
    if (std::popcount(first.difference_hash ^ second.difference_hash) > MAX_HASH_DISTANCE)
        return false;
    const qsizetype length = first.sample.size();
    if (length == 0 || length != second.sample.size())
        return false;
    const auto* a = reinterpret_cast<const uchar*>(first.sample.constData());
    const auto* b = reinterpret_cast<const uchar*>(second.sample.constData());
    quint64 sum = 0;
    quint64 sum_squares = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const int d = std::abs(int(a[i]) - int(b[i]));
        sum += d;
        sum_squares += quint64(d * d);
    }
    const double mean = double(sum) / double(length);
    const double rms = std::sqrt(double(sum_squares) / double(length));
    return mean <= MAX_MEAN_DIFFERENCE && rms <= MAX_RMS_DIFFERENCE;
}

QString ImageSignatureCache::key_of(const QString& path, qint64* file_size)
{
    namespace fs = std::filesystem;
    if (path.isEmpty())
        return {};
    std::error_code error;
    const fs::path file(path.toStdU16String());
    if (!fs::is_regular_file(file, error) || error)
        return {};
    const auto size = fs::file_size(file, error);
    if (error)
        return {};
    const auto modified = fs::last_write_time(file, error);
    if (error)
        return {};
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count();
    if (file_size)
        *file_size = qint64(size);
    return path + QLatin1Char('|') + QString::number(qulonglong(size)) + QLatin1Char('|')
        + QString::number(qlonglong(nanoseconds));
}

const std::optional<ImageSignature>* ImageSignatureCache::find(const QString& key)
{
    _load();
    const auto it = _entries.constFind(key);
    return it == _entries.cend() ? nullptr : &it.value();
}

void ImageSignatureCache::insert(const QString& key, std::optional<ImageSignature> signature)
{
    if (key.isEmpty())
        return;
    _load();
    if (_entries.size() >= CAPACITY && !_entries.contains(key)) {
        _entries.clear();
        _unsaved.clear();
        _rewrite = true;
    }
    _entries.insert(key, std::move(signature));
    _unsaved.append(key);
}

void ImageSignatureCache::clear()
{
    _entries.clear();
    _unsaved.clear();
    // What the file holds is read again on next use, as after a restart.
    _loaded = _file.isEmpty();
}

void ImageSignatureCache::attach_file(const QString& path)
{
    if (!_file.isEmpty() && path != _file)
        persist();
    _file = path;
    _rewrite = false;
    clear();
}

void ImageSignatureCache::_load()
{
    if (_loaded)
        return;
    _loaded = true;
    bool damaged = false;
    const QList<SignatureRecord> records = read_signature_file(_file, &damaged);
    for (const SignatureRecord& record : records) {
        if (_entries.size() >= CAPACITY && !_entries.contains(record.first)) {
            damaged = true;
            break;
        }
        _entries.insert(record.first, record.second);
    }
    // Superseded records (a file signed again after a change) make the file grow: compact it then.
    _rewrite = _rewrite || damaged || records.size() > 2 * _entries.size() + 16;
}

bool ImageSignatureCache::persist()
{
    if (_file.isEmpty() || !_loaded || (!_rewrite && _unsaved.isEmpty()))
        return true;
    QList<SignatureRecord> records;
    bool written = false;
    if (_rewrite) {
        // Signatures of files that are gone are not carried over.
        for (auto it = _entries.cbegin(); it != _entries.cend(); ++it) {
            const qsizetype cut = it.key().lastIndexOf(QLatin1Char('|'), it.key().lastIndexOf(QLatin1Char('|')) - 1);
            if (cut > 0 && QFileInfo::exists(it.key().left(cut)))
                records.append({it.key(), it.value()});
        }
        written = rewrite_signature_file(_file, records);
    } else {
        for (const QString& key : std::as_const(_unsaved)) {
            const auto it = _entries.constFind(key);
            if (it != _entries.cend())
                records.append({key, it.value()});
        }
        written = append_signature_file(_file, records);
    }
    if (written) {
        _rewrite = false;
        _unsaved.clear();
    }
    return written;
}

} // namespace vexlo
