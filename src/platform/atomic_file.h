// Replacing a file as a whole without ever leaving it half written: the new content goes into a temporary
// file in the same folder, is flushed to the disk, and then renamed over the old file. Until the rename the
// old file stays as it was; an interrupted or failed write leaves it intact and removes the temporary file.
#pragma once

#include <QByteArray>
#include <QString>

namespace ormivex {

class AtomicFileWriter {
public:
    // Opens a temporary file beside path (a symbolic link is followed, so its target gets replaced). A
    // read-only file (no write bit in its mode, whoever runs this) is refused.
    explicit AtomicFileWriter(const QString& path);
    // Without a successful commit() the temporary file is removed and the old file is untouched.
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    bool write(const QByteArray& data);
    // Flushes the data to the disk and renames the temporary file over the target. A file that existed
    // keeps its permission bits; a new one gets the usual ones (0666 less the umask).
    bool commit();
    // Drops the new content.
    void abandon();
    // The reason of the last failure, empty when there was none.
    QString errorString() const { return error_; }

private:
    void fail(const QString& what, int err);

    QString target_;
    QByteArray tempPath_;
    int fd_ = -1;
    QString error_;
};

// Replaces path's content with data atomically; false (and the reason in error) when it could not.
bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);

} // namespace ormivex
