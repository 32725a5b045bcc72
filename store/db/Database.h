#pragma once
#include <QString>
#include <memory>

namespace Firebird {
class IAttachment;
}
class DbTransaction;

// One attachment to a database file, opened in-process by path. Text travels as WIN1252,
// the dialect is 3. Several transactions can run on one attachment.
class Database
{
public:
    struct CreateOptions
    {
        int pageSize = 16384;
        // Writes reach the disk before each commit returns; a bulk build may switch it off and
        // turn it on with setForcedWrites afterwards.
        bool forcedWrites = true;
    };

    static std::unique_ptr<Database> attach(const QString& path);
    static std::unique_ptr<Database> create(const QString& path, const CreateOptions& options);
    static std::unique_ptr<Database> create(const QString& path) { return create(path, CreateOptions{}); }

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void detach();
    // Changes the file's forced-writes mode (reattaches to apply it).
    static void setForcedWrites(const QString& path, bool on);
    bool isAttached() const { return attachment_ != nullptr; }
    QString path() const { return path_; }

    // A statement without parameters or results (DDL, scripts) in its own transaction, committed.
    void executeImmediate(const QString& sql);
    // The same inside a given transaction.
    void executeImmediate(DbTransaction& transaction, const QString& sql);

    Firebird::IAttachment* handle() const { return attachment_; }

private:
    Database(Firebird::IAttachment* attachment, QString path);

    Firebird::IAttachment* attachment_ = nullptr;
    QString path_;
};
