#pragma once
#include <QString>
#include <stdexcept>
#include <vector>

// A database error as the engine reported it: the first error code (gdscode), the legacy SQLCODE,
// every code of the status vector and the formatted text.
class DbError : public std::runtime_error
{
public:
    DbError(long gdsCode, int sqlCode, std::vector<long> codes, const QString& text);
    explicit DbError(const QString& text); // an error of this layer, not of the engine

    long gdsCode() const { return gdsCode_; }
    int sqlCode() const { return sqlCode_; }
    const std::vector<long>& codes() const { return codes_; }
    bool hasCode(long code) const;
    QString text() const { return text_; }

    // Error codes the program reacts to.
    static constexpr long IoError = 335544344;          // the database file cannot be read or written
    static constexpr long BadDbFormat = 335544323;      // not a database file
    static constexpr long NotNullViolation = 335544347; // validation error for a column
    static constexpr long UserException = 335544517;    // exception raised by PSQL
    static constexpr long UniqueViolation = 335544665;
    static constexpr long LockConflict = 335544345;
    static constexpr long DeadLock = 335544336;

private:
    long gdsCode_ = 0;
    int sqlCode_ = 0;
    std::vector<long> codes_;
    QString text_;
};
