// Replacing a file as a whole without ever leaving it half written: the new content goes into a temporary
// file in the same folder, is flushed to the disk, and then renamed over the old file. Until the rename the
// old file stays as it was; an interrupted or failed write leaves it intact and removes the temporary file.
//
// The rename is used only where it is sound: a new file, or a regular file with a single link in a folder
// the user may write, whose owner, group and mode the new file can keep. Otherwise the file is written in
// place: a device or a pipe is just written; a regular file (other links, an unwritable folder, another
// owner) is overwritten from its start and cut to the new length, and a write that fails there (a full
// disk where the file grows) puts the old bytes back.
#pragma once

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

namespace ormivex {

class AtomicFileWriter {
public:
    // Prepares writing path (a symbolic link is followed, so its target gets replaced). A read-only file
    // (no write bit in its mode, whoever runs this) is refused. Our own stale temporary files beside it
    // (same name pattern, same user, older than a few minutes) are removed.
    explicit AtomicFileWriter(const QString& path);
    // Without a successful commit() the temporary file is removed and the old file is untouched.
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    bool isOpen() const { return state_ != State::Failed; }
    // Whether the file will be replaced by a rename (false: written in place).
    bool replacesAtomically() const { return state_ == State::Temporary; }
    bool write(const QByteArray& data);
    // Flushes the data to the disk and puts it in place. A file that existed keeps its permission bits
    // (and owner); a new one gets the usual ones (0666 less the umask).
    bool commit();
    // Drops the new content.
    void abandon();
    // The reason of the last failure, empty when there was none.
    QString errorString() const { return error_; }

private:
    enum class State { Failed, Temporary, InPlace, Stream };
    void fail(const QString& what, int err);
    bool openTemporary(const struct ::stat* existing);
    bool commitInPlace();

    QString target_;
    QByteArray tempPath_;
    int fd_ = -1;
    State state_ = State::Failed;
    QByteArray pending_; // the content for an in-place write, written at commit
    QString error_;
};

// Replaces path's content with data atomically where sound; false (and the reason in error) when it could
// not.
bool writeFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);

// The age after which a temporary file of ours left by a killed process is removed.
constexpr int kStaleTemporarySeconds = 300;

// Removes the stale temporary files of target (see AtomicFileWriter); returns how many.
int removeStaleTemporaries(const QString& target);

} // namespace ormivex
