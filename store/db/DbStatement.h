#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace Firebird {
class IStatement;
class IMessageMetadata;
class IResultSet;
} // namespace Firebird
class DbTransaction;
class DbCursor;

// One value of a fetched row in the form it arrives, before any QVariant is made: the fetch path
// of the record sets keeps rows in this form. toVariant() gives what DbStatement documents.
struct DbValue
{
    enum class Kind { Null, Int, LongLong, Double, Date, Text, Other };
    Kind kind = Kind::Null;
    qint64 integer = 0; // Int, LongLong; Date as a Julian day
    double number = 0;  // Double
    QString text;       // Text
    QVariant other;     // Other: bytes, times, timestamps, booleans, blobs

    QVariant toVariant() const;
};

// One column of a result: its name as the statement shows it and how the engine stores it.
struct DbColumn
{
    QString name;     // alias, as the select list names the column
    QString field;    // the table column behind it, when there is one
    QString relation; // its table or view
    unsigned type = 0;
    int subType = 0;
    unsigned length = 0;
    int scale = 0;
    unsigned charSet = 0;
    bool nullable = true;
    unsigned offset = 0;
    unsigned nullOffset = 0;
};

// A prepared statement with named parameters (":name"). Values are always bound, never pasted
// into the text. Results come back as QVariant: null as an invalid QVariant, integers as int or
// qlonglong, scaled numerics and floats as double, text as QString (CHAR without its padding),
// DATE as QDate, TIME as QTime, TIMESTAMP as QDateTime, BOOLEAN as bool, text blobs as QString and
// binary blobs as QByteArray.
class DbStatement
{
public:
    DbStatement(DbTransaction& transaction, const QString& sql);
    ~DbStatement();
    DbStatement(const DbStatement&) = delete;
    DbStatement& operator=(const DbStatement&) = delete;

    QString sql() const { return sql_; }
    const QStringList& parameterNames() const { return parameterNames_; }
    bool hasParameter(const QString& name) const;
    int parameterCount() const { return static_cast<int>(parameterNames_.size()); }

    // Binds a value to every occurrence of the name. An unknown name is an error.
    void bind(const QString& name, const QVariant& value);
    void bindAt(int index, const QVariant& value);
    void clearBindings();

    bool isSelect() const;
    // Runs a statement that returns at most one row (insert, update, delete, EXECUTE PROCEDURE,
    // RETURNING). Returns that row, empty when the statement has none.
    QVariantList execute();
    // Rows changed by the last execute.
    quint64 affectedRows() const { return affectedRows_; }
    // Opens a cursor over a select; the statement must live as long as the cursor.
    std::unique_ptr<DbCursor> open();

    const std::vector<DbColumn>& columns() const { return columns_; }
    int columnIndex(const QString& name) const; // -1 when absent

    DbTransaction& transaction() const { return transaction_; }
    void setTransaction(DbTransaction& transaction) { transaction_ = transaction; }

    // Prepared statements alive in the process (each holds an engine statement): a count that
    // only grows over a long run is a leaked statement.
    static int liveCount();

private:
    friend class DbCursor;
    class InputMessage;

    std::unique_ptr<InputMessage> buildInput();
    void prepare(DbTransaction& transaction, const QByteArray& text);
    void releaseHandles() noexcept;
    void readValue(const unsigned char* buffer, const DbColumn& column, DbValue& out) const;
    QVariant readColumn(const unsigned char* buffer, const DbColumn& column) const;
    QVariantList readRow(const unsigned char* buffer) const;

    std::reference_wrapper<DbTransaction> transaction_;
    QString sql_;
    QStringList parameterNames_;
    QVariantList values_;
    std::vector<DbColumn> columns_;
    Firebird::IStatement* statement_ = nullptr;
    Firebird::IMessageMetadata* inputMeta_ = nullptr;
    Firebird::IMessageMetadata* outputMeta_ = nullptr;
    unsigned outputLength_ = 0;
    unsigned statementType_ = 0;
    quint64 affectedRows_ = 0;
};

// An open result set. Rows are read one at a time; fetchAll reads the rest at once.
class DbCursor
{
public:
    ~DbCursor();
    DbCursor(const DbCursor&) = delete;
    DbCursor& operator=(const DbCursor&) = delete;

    // Fetches the next row into the message buffer; nothing is converted until a value is read.
    bool fetch();
    QVariant value(int column) const;
    // The value of a column of the current row without making a QVariant (the column must exist).
    void read(int column, DbValue& out) const;
    // The number columns of the current row added to their sums, for loops over many rows and
    // columns: sums[i] takes columns[i]; present[i] is set when a value was added (null and
    // non-numbers add nothing).
    void addNumbers(const std::vector<int>& columns, std::vector<double>& sums, std::vector<bool>& present) const;
    QVariant value(const QString& name) const;
    bool isNull(int column) const;
    QVariantList row() const;
    std::vector<QVariantList> fetchAll();
    const std::vector<DbColumn>& columns() const { return statement_.columns(); }
    void close();

private:
    friend class DbStatement;
    DbCursor(DbStatement& statement, Firebird::IResultSet* resultSet);

    DbStatement& statement_;
    Firebird::IResultSet* resultSet_ = nullptr;
    std::unique_ptr<unsigned char[]> buffer_;
    bool onRow_ = false;
};
