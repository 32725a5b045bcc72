#pragma once
#include <QString>
#include <cstddef>

// A file written beside its target under a temporary name ("<target>.partial-XXXXXX"), readable
// by the user alone, flushed to disk and renamed into place only when the caller has checked it;
// until then the target is untouched, and a temporary file that is never committed is removed (one
// left by a crash is removed by the next write of the same target).
class AtomicFile
{
public:
    enum class Replace { Allowed, Refused };

    explicit AtomicFile(QString target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool open(QString* error);
    bool write(const void* data, std::size_t size, QString* error);
    // The temporary file, for the caller's check before commit.
    const QString& temporaryPath() const { return temporary_; }
    // Flushes the temporary file to disk and renames it to the target. With Replace::Refused an
    // existing target is kept and the commit fails.
    bool commit(Replace replace, QString* error);
    // Removes the temporary file now.
    void discard();

private:
    QString target_;
    QString temporary_;
    int fd_ = -1;
    bool committed_ = false;
};

// Flushes a folder's entries to disk (after a rename or a removal in it); false on failure.
bool SyncFolderOf(const QString& path);
