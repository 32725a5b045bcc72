#pragma once
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

// The records exchanged with the synchronisation service, and their JSON forms. Requests are
// written field by field in the service's order; replies are read defensively: a reply that
// is not the expected object is a failed call, a field of the wrong kind reads as empty.
namespace SyncRecords {

// One name (account, category of level 1 to 3, shared option), in both directions.
struct Title
{
    QString type;    // "AC", "C1", "C2", "C3", "GO"
    QString id;      // the name's number
    QString classId; // parent or class reference
    QString name;
    QString order;
    bool deleted = false;
};

struct ClientInfo
{
    QString id;             // the installation's identifier
    QDateTime lastTitles;   // service time of the last names download; invalid = never
};

struct Request
{
    QString email;
    QString digest;
    ClientInfo client;
    bool purgeNames = false; // the upload that starts a full resynchronisation of names
    std::vector<Title> names;
};

struct Result
{
    QString ok;
    QString message;
    QDateTime syncTime; // invalid when the reply had none
    bool succeeded() const { return ok == QLatin1String("true"); }
    bool refused() const { return ok == QLatin1String("false"); }
};

struct Transaction
{
    QString type; // "INCOME", "EXPENSE", "TRANSFER", "RINCOME", "REXPENSE"
    QDate date;   // invalid when the reply's date could not be read
    double amount = 0;
    bool amountValid = false;
    QString category1; // for a transfer: the destination account
    QString category2;
    QString category3;
    QString remark;
    QString account; // for a transfer: the source account
    // The record as received, in a fixed form: tells two received records apart.
    QByteArray canonical;
};

struct NamesReply
{
    Result result;
    std::vector<Title> names;
};

struct TransactionsReply
{
    Result result;
    std::vector<Transaction> transactions;
};

// Longest reply read; a longer one is a failed call.
constexpr qsizetype MaxReplySize = 16 * 1024 * 1024;

// Date-times travel as "yyyy-MM-ddTHH:mm:ss"; "never" is the zero date 1899-12-30T00:00:00.
QString dateTimeText(const QDateTime& value);
QDateTime parseDateTime(const QString& text);

QByteArray accountRequest(const QString& email, const QString& digest);
QByteArray request(const Request& request);

// The account reply: ok and message.
std::optional<Result> parseAccountReply(const QByteArray& body);
// The upload reply, read from the first {"result" on, so that text in front of it is skipped.
std::optional<Result> parseUploadReply(const QByteArray& body);
std::optional<NamesReply> parseNamesReply(const QByteArray& body);
std::optional<TransactionsReply> parseTransactionsReply(const QByteArray& body);

} // namespace SyncRecords
