#pragma once

namespace Firebird {
class ITransaction;
}
class Database;

// A transaction on an attachment. Read committed throughout: a read-only transaction sees
// every write committed by another transaction of the same attachment at once.
class DbTransaction
{
public:
    enum class Mode { ReadOnly, ReadWrite, Snapshot };

    DbTransaction(Database& database, Mode mode);
    ~DbTransaction(); // rolls back what was not committed

    DbTransaction(const DbTransaction&) = delete;
    DbTransaction& operator=(const DbTransaction&) = delete;

    // Starts when not active; statements call this themselves.
    void start();
    void commit();
    void commitRetaining();
    void rollback();
    bool isActive() const { return transaction_ != nullptr; }
    Mode mode() const { return mode_; }
    Database& database() const { return database_; }

    // The running transaction, started when needed.
    Firebird::ITransaction* handle();

private:
    Database& database_;
    Mode mode_;
    Firebird::ITransaction* transaction_ = nullptr;
};
