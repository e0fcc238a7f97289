// Helpers shared by the fuzz targets: a scratch folder of the process for targets whose reader takes a file
// name, and a reader of input bytes in pieces.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace fuzzing {

// A folder of this process, removed at exit.
inline const QString& scratchDir()
{
    static QTemporaryDir dir;
    if (!dir.isValid())
        std::abort();
    static const QString path = dir.path();
    return path;
}

// Writes the bytes to `name` in the scratch folder and returns the full path.
inline QString writeScratch(const QString& name, const QByteArray& bytes)
{
    const QString path = scratchDir() + u'/' + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
    return path;
}

// Takes the input apart: single bytes, numbers, and pieces up to a separator byte.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return pos_ >= size_; }
    std::uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    double number()
    {
        double v = 0;
        if (size_ - pos_ >= sizeof v) {
            std::memcpy(&v, data_ + pos_, sizeof v);
            pos_ += sizeof v;
        }
        return v;
    }
    std::int64_t integer()
    {
        std::int64_t v = 0;
        const std::size_t n = std::min(size_ - pos_, sizeof v);
        std::memcpy(&v, data_ + pos_, n);
        pos_ += n;
        return v;
    }
    // The bytes up to the next `separator` (not included) or the end, as UTF-8.
    QString text(char separator = '\x01')
    {
        const std::size_t from = pos_;
        while (pos_ < size_ && data_[pos_] != std::uint8_t(separator))
            ++pos_;
        const QString s = QString::fromUtf8(reinterpret_cast<const char*>(data_ + from), qsizetype(pos_ - from));
        if (pos_ < size_)
            ++pos_;
        return s;
    }
    QByteArray rest()
    {
        const QByteArray b(reinterpret_cast<const char*>(data_ + pos_), qsizetype(size_ - pos_));
        pos_ = size_;
        return b;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

} // namespace fuzzing
