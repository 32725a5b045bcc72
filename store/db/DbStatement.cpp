/*
 * Prepares SQL on a transaction's attachment, binds QVariant parameters into engine input messages
 * and decodes output messages into DbValue or QVariant. The constructor turns named markers into
 * positional ones, prepares the text and caches each output column's type, offsets and null offset
 * in a DbColumn. Each execute or open builds a fresh input message from the bound values, retyping
 * text parameters to VARYING of their real length. execute then runs the statement once, while
 * open hands a DbCursor the result set. A DbCursor keeps one output buffer that each fetch
 * overwrites, and readValue decodes a column from it only when asked, so the statement must
 * outlive its cursors.
 */
#include "store/db/DbStatement.h"

#include "store/db/Database.h"
#include "store/db/DbError.h"
#include "store/db/DbTransaction.h"
#include "store/db/FbStatus.h"
#include "store/db/SqlText.h"

#include <QDateTime>
#include <atomic>
#include <cmath>
#include <cstring>
#include <firebird/Interface.h>

using namespace Firebird;

namespace {

// Dialect passed to every prepare.
constexpr unsigned Dialect = 3;
// Character set id of OCTETS: columns and parameters in it carry raw bytes, not text.
constexpr unsigned CharSetOctets = 1;
// Largest chunk written or read per blob segment call, and the size of readValue's stack chunk.
constexpr unsigned BlobSegment = 32768;

// Incremented by each fully constructed statement and decremented by its destructor; atomic so
// statements on several threads count correctly.
std::atomic<int> liveStatements{0};

// Applies a negative decimal scale to a stored integer: 12345 with scale -2 is 12345 / 10^2 =
// 123.45. Scale 0 skips the division.
double scaled(qint64 value, int scale)
{
    if (scale == 0)
        return static_cast<double>(value);
    return static_cast<double>(static_cast<long double>(value) / std::pow(10.0L, -scale));
}

qint64 unscaled(double value, int scale)
{
    return static_cast<qint64>(std::llround(static_cast<long double>(value) * std::pow(10.0L, -scale)));
}

// The engine counts days from 17 November 1858, the day of Julian day number 2400001.
constexpr qint64 EngineEpochJulianDay = 2400001;

// Yields a Julian day, so QDate::fromJulianDay can rebuild the date without the client utility:
// engine day 0 becomes 2400001.
qint64 julianDay(ISC_DATE date)
{
    return static_cast<qint64>(date) + EngineEpochJulianDay;
}

QDate toQDate(ISC_DATE date)
{
    unsigned y = 0, m = 0, d = 0;
    FirebirdClient::util()->decodeDate(date, &y, &m, &d);
    return QDate(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d));
}

// decodeTime reports fractions in ten-thousandths of a second, so dividing by 10 gives
// milliseconds and drops the last digit.
QTime toQTime(ISC_TIME time)
{
    unsigned h = 0, mi = 0, s = 0, fractions = 0;
    FirebirdClient::util()->decodeTime(time, &h, &mi, &s, &fractions);
    return QTime(static_cast<int>(h), static_cast<int>(mi), static_cast<int>(s), static_cast<int>(fractions / 10));
}

ISC_DATE fromQDate(const QDate& date)
{
    return FirebirdClient::util()->encodeDate(static_cast<unsigned>(date.year()), static_cast<unsigned>(date.month()),
                                              static_cast<unsigned>(date.day()));
}

// Milliseconds times 10 give the engine's ten-thousandths of a second.
ISC_TIME fromQTime(const QTime& time)
{
    return FirebirdClient::util()->encodeTime(static_cast<unsigned>(time.hour()), static_cast<unsigned>(time.minute()),
                                              static_cast<unsigned>(time.second()),
                                              static_cast<unsigned>(time.msec() * 10));
}

// Accepts a QDate, the date part of a QDateTime, or ISO 8601 text; anything else, an empty string
// included, throws DbError.
QDate dateOf(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate();
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime().date();
    const QDate date = QDate::fromString(value.toString(), Qt::ISODate);
    if (!date.isValid())
        throw DbError(QStringLiteral("\"%1\" is not a date.").arg(value.toString()));
    return date;
}

// Any value QVariant converts to double, numeric text included; a failed conversion throws rather
// than sending 0.
double doubleOf(const QVariant& value)
{
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok)
        throw DbError(QStringLiteral("\"%1\" is not a number.").arg(value.toString()));
    return d;
}

// Floating values are rounded, not truncated (2.5 gives 3); anything else must convert to
// qlonglong as a whole, so the text "2.5" throws.
qint64 integerOf(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::Double || value.metaType().id() == QMetaType::Float)
        return std::llround(value.toDouble());
    bool ok = false;
    const qint64 i = value.toLongLong(&ok);
    if (!ok)
        throw DbError(QStringLiteral("\"%1\" is not a whole number.").arg(value.toString()));
    return i;
}

// Byte arrays go into a blob unchanged; every other value goes as its text, encoded by
// SqlText::encodeValue.
QByteArray blobBytes(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::QByteArray)
        return value.toByteArray();
    return SqlText::encodeValue(value.toString());
}

} // namespace

// The input message of one execution: metadata fitted to the bound values and the buffer.
class DbStatement::InputMessage
{
public:
    // Metadata built for this one execution; the destructor releases it.
    IMessageMetadata* meta = nullptr;
    // Zero-filled message laid out by meta; buildInput writes the null flags and values into it.
    std::unique_ptr<unsigned char[]> buffer;
    ~InputMessage()
    {
        if (meta)
            meta->release();
    }
};

DbStatement::DbStatement(DbTransaction& transaction, const QString& sql) : transaction_(transaction), sql_(sql)
{
    // names holds one entry per marker in order, so a name used twice appears twice and gets two
    // value slots.
    const SqlText::Positional positional = SqlText::toPositional(sql);
    parameterNames_ = positional.names;
    values_.resize(parameterNames_.size());
    const QByteArray text = SqlText::encode(positional.sql);
    // A failure after the prepare (reading the metadata) must not leave the engine's handles
    // behind: no destructor runs for a constructor that throws.
    try {
        prepare(transaction, text);
    } catch (...) {
        releaseHandles();
        throw;
    }
    ++liveStatements; // counted once constructed: only then does the destructor run
}

// Column metadata is copied once here, so later reads need only the cached types and offsets, not
// calls into outputMeta_.
void DbStatement::prepare(DbTransaction& transaction, const QByteArray& text)
{
    fbCall([&] {
        FbStatus status;
        IAttachment* attachment = transaction.database().handle();
        // A null handle means the database is not attached; this throws before any call through
        // it.
        if (!attachment)
            throw DbError(QStringLiteral("The database is not open."));
        statement_ = attachment->prepare(&status, transaction.handle(), 0, text.constData(), Dialect,
                                         IStatement::PREPARE_PREFETCH_METADATA);
        statementType_ = statement_->getType(&status);
        inputMeta_ = statement_->getInputMetadata(&status);
        outputMeta_ = statement_->getOutputMetadata(&status);
        // One buffer of this length serves execute and every cursor of this statement.
        outputLength_ = outputMeta_->getMessageLength(&status);
        const unsigned count = outputMeta_->getCount(&status);
        columns_.reserve(count);
        for (unsigned i = 0; i < count; ++i) {
            DbColumn c;
            c.name = QString::fromLatin1(outputMeta_->getAlias(&status, i));
            c.field = QString::fromLatin1(outputMeta_->getField(&status, i));
            c.relation = QString::fromLatin1(outputMeta_->getRelation(&status, i));
            c.type = outputMeta_->getType(&status, i);
            c.subType = outputMeta_->getSubType(&status, i);
            c.length = outputMeta_->getLength(&status, i);
            c.scale = outputMeta_->getScale(&status, i);
            c.charSet = outputMeta_->getCharSet(&status, i);
            c.nullable = outputMeta_->isNullable(&status, i);
            c.offset = outputMeta_->getOffset(&status, i);
            c.nullOffset = outputMeta_->getNullOffset(&status, i);
            columns_.push_back(c);
        }
        // When the engine counts a different number of inputs than named markers were found, the
        // names cannot be mapped to positions.
        if (inputMeta_->getCount(&status) != static_cast<unsigned>(parameterNames_.size())) {
            // Positional "?" markers written directly: address them by number only.
            const unsigned inputs = inputMeta_->getCount(&status);
            parameterNames_.clear();
            for (unsigned i = 0; i < inputs; ++i)
                parameterNames_ << QString();
            // values_ needs one slot per engine input, because buildInput indexes it by input
            // number.
            values_.resize(inputs);
        }
    });
}

DbStatement::~DbStatement()
{
    --liveStatements;
    releaseHandles();
}

// Releases both metadata references and frees the statement. If free throws FbException, release
// drops the reference instead. The pointers are nulled so a second call does nothing.
void DbStatement::releaseHandles() noexcept
{
    try {
        FbStatus status;
        if (inputMeta_)
            inputMeta_->release();
        if (outputMeta_)
            outputMeta_->release();
        if (statement_)
            statement_->free(&status);
    } catch (const FbException&) {
        if (statement_)
            statement_->release();
    }
    inputMeta_ = outputMeta_ = nullptr;
    statement_ = nullptr;
}

int DbStatement::liveCount()
{
    return liveStatements.load();
}

// The given name is upper-cased before the exact comparison with the stored names.
bool DbStatement::hasParameter(const QString& name) const
{
    return parameterNames_.contains(name.toUpper());
}

// Every slot with the name is set, so ":id" written twice in the SQL binds both; found stays false
// only when no slot matched.
void DbStatement::bind(const QString& name, const QVariant& value)
{
    const QString key = name.toUpper();
    bool found = false;
    for (int i = 0; i < parameterNames_.size(); ++i) {
        if (parameterNames_[i] == key) {
            values_[i] = value;
            found = true;
        }
    }
    if (!found)
        throw DbError(QStringLiteral("The statement has no parameter \"%1\".").arg(name));
}

// index is zero-based, but the error text counts from one: a bad index 2 is reported as parameter
// number 3.
void DbStatement::bindAt(int index, const QVariant& value)
{
    if (index < 0 || index >= values_.size())
        throw DbError(QStringLiteral("The statement has no parameter number %1.").arg(index + 1));
    values_[index] = value;
}

// buildInput sends invalid QVariants as nulls.
void DbStatement::clearBindings()
{
    for (QVariant& v : values_)
        v = QVariant();
}

bool DbStatement::isSelect() const
{
    // SELECT ... FOR UPDATE counts as a select too, so it also goes through a cursor.
    return statementType_ == isc_info_sql_stmt_select || statementType_ == isc_info_sql_stmt_select_for_upd;
}

// Compares aliases case-insensitively and returns the first match, so duplicate aliases resolve to
// the earliest column.
int DbStatement::columnIndex(const QString& name) const
{
    for (size_t i = 0; i < columns_.size(); ++i) {
        if (columns_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// Works in two passes. The first retypes text parameters through a metadata builder. The second
// sizes the buffer from the resulting metadata and writes each value at its offset.
std::unique_ptr<DbStatement::InputMessage> DbStatement::buildInput()
{
    auto message = std::make_unique<InputMessage>();
    fbCall([&] {
        FbStatus status;
        const unsigned count = inputMeta_->getCount(&status);
        std::vector<QByteArray> texts(count);
        IMetadataBuilder* builder = inputMeta_->getBuilder(&status);
        for (unsigned i = 0; i < count; ++i) {
            const QVariant& value = values_[static_cast<int>(i)];
            const unsigned type = inputMeta_->getType(&status, i);
            // Null parameters keep their prepared type; below, only their null flag is set.
            if (!value.isValid() || value.isNull())
                continue;
            // SQL_NULL parameters are sent as text as well.
            if (type == SQL_TEXT || type == SQL_VARYING || type == SQL_NULL) {
                // Text goes as VARYING of its own length, so the engine checks the column's limit
                // and a short value is never padded or cut here.
                const bool octets = inputMeta_->getCharSet(&status, i) == CharSetOctets;
                // An octet parameter given a QByteArray takes its bytes unchanged, a bool becomes
                // "1" or "0", and anything else becomes its encoded string.
                texts[i] = (octets && value.metaType().id() == QMetaType::QByteArray)
                               ? value.toByteArray()
                               : SqlText::encodeValue(value.metaType().id() == QMetaType::Bool
                                                          ? (value.toBool() ? QStringLiteral("1") : QStringLiteral("0"))
                                                          : value.toString());
                builder->setType(&status, i, SQL_VARYING);
                // An empty string still declares length 1; the VARYING prefix below carries its
                // real length 0.
                builder->setLength(&status, i, std::max<unsigned>(1, static_cast<unsigned>(texts[i].size())));
            }
        }
        // The message owns the new metadata and releases it; the builder is not needed after this.
        message->meta = builder->getMetadata(&status);
        builder->release();
        const unsigned length = message->meta->getMessageLength(&status);
        // Zero-filled and at least one byte, so a statement without parameters still has a buffer
        // to pass.
        message->buffer.reset(new unsigned char[std::max(1u, length)]());
        unsigned char* buf = message->buffer.get();
        for (unsigned i = 0; i < count; ++i) {
            const QVariant& value = values_[static_cast<int>(i)];
            IMessageMetadata* meta = message->meta;
            // Offsets come from the rebuilt metadata, not from inputMeta_, because retyping text
            // changes the layout.
            auto* nullFlag = reinterpret_cast<short*>(buf + meta->getNullOffset(&status, i));
            unsigned char* data = buf + meta->getOffset(&status, i);
            // A null flag of -1 marks the parameter null; its data bytes stay zero.
            if (!value.isValid() || value.isNull()) {
                *nullFlag = -1;
                continue;
            }
            *nullFlag = 0;
            // The type comes from the rebuilt metadata, so every text parameter arrives here as
            // SQL_VARYING.
            const unsigned type = meta->getType(&status, i);
            const int scale = meta->getScale(&status, i);
            switch (type) {
            // A two-byte length, then the bytes with no terminator.
            case SQL_VARYING: {
                const QByteArray& t = texts[i];
                const auto n = static_cast<ISC_USHORT>(t.size());
                std::memcpy(data, &n, sizeof n);
                std::memcpy(data + sizeof n, t.constData(), n);
                break;
            }
            // A nonzero scale means the value is read as a double and unscaled, so 2.5 into scale
            // -2 stores 250. With scale 0, integerOf rounds floats.
            case SQL_SHORT: {
                const auto v = static_cast<ISC_SHORT>(scale ? unscaled(doubleOf(value), scale) : integerOf(value));
                std::memcpy(data, &v, sizeof v);
                break;
            }
            case SQL_LONG: {
                const auto v = static_cast<ISC_LONG>(scale ? unscaled(doubleOf(value), scale) : integerOf(value));
                std::memcpy(data, &v, sizeof v);
                break;
            }
            case SQL_INT64: {
                const auto v = static_cast<ISC_INT64>(scale ? unscaled(doubleOf(value), scale) : integerOf(value));
                std::memcpy(data, &v, sizeof v);
                break;
            }
            case SQL_FLOAT: {
                const auto v = static_cast<float>(doubleOf(value));
                std::memcpy(data, &v, sizeof v);
                break;
            }
            case SQL_DOUBLE:
            case SQL_D_FLOAT: {
                const double v = doubleOf(value);
                std::memcpy(data, &v, sizeof v);
                break;
            }
            // Accepts whatever dateOf accepts, then encodes it through the client utility.
            case SQL_TYPE_DATE: {
                const ISC_DATE v = fromQDate(dateOf(value));
                std::memcpy(data, &v, sizeof v);
                break;
            }
            case SQL_TYPE_TIME: {
                const ISC_TIME v = fromQTime(value.toTime());
                std::memcpy(data, &v, sizeof v);
                break;
            }
            // When no valid QDateTime comes out, the value is read by dateOf and set to midnight,
            // so ISO date text still works.
            case SQL_TIMESTAMP: {
                QDateTime dt = value.toDateTime();
                if (!dt.isValid())
                    dt = QDateTime(dateOf(value), QTime(0, 0));
                ISC_TIMESTAMP v{fromQDate(dt.date()), fromQTime(dt.time())};
                std::memcpy(data, &v, sizeof v);
                break;
            }
            // Uses QVariant's bool conversion, so nonzero numbers give FB_TRUE, as does text other
            // than empty, "0" or "false".
            case SQL_BOOLEAN: {
                const FB_BOOLEAN v = value.toBool() ? FB_TRUE : FB_FALSE;
                std::memcpy(data, &v, sizeof v);
                break;
            }
            // The blob is created in the statement's current transaction before the statement
            // runs, and is filled in chunks of at most BlobSegment bytes: 70000 bytes go as 32768,
            // 32768 and 4464. Empty data writes no segment; only the blob id goes into the
            // message.
            case SQL_BLOB: {
                const QByteArray bytes = blobBytes(value);
                ISC_QUAD id{};
                IBlob* blob = transaction_.get().database().handle()->createBlob(
                    &status, transaction_.get().handle(), &id, 0, nullptr);
                for (qsizetype pos = 0; pos < bytes.size(); pos += BlobSegment) {
                    const auto n = static_cast<unsigned>(std::min<qsizetype>(BlobSegment, bytes.size() - pos));
                    blob->putSegment(&status, n, bytes.constData() + pos);
                }
                blob->close(&status);
                std::memcpy(data, &id, sizeof id);
                break;
            }
            // The parameter number in the error counts from one.
            default:
                throw DbError(QStringLiteral("Parameter %1 has a type this program cannot send.").arg(i + 1));
            }
        }
    });
    return message;
}

// Int holds SHORT and LONG values, so narrowing to int keeps them; Date is rebuilt from the Julian
// day.
QVariant DbValue::toVariant() const
{
    switch (kind) {
    case Kind::Null:
        return QVariant();
    case Kind::Int:
        return QVariant(static_cast<int>(integer));
    case Kind::LongLong:
        return QVariant(static_cast<qlonglong>(integer));
    case Kind::Double:
        return QVariant(number);
    case Kind::Date:
        return QVariant(QDate::fromJulianDay(integer));
    case Kind::Text:
        return QVariant(text);
    case Kind::Other:
        return other;
    }
    return QVariant();
}

// Decodes one column from an output buffer using the offsets cached in DbColumn; blobs are the
// only case that calls the engine.
void DbStatement::readValue(const unsigned char* buffer, const DbColumn& c, DbValue& out) const
{
    // A nonzero null flag means null, whatever the data bytes hold.
    if (*reinterpret_cast<const short*>(buffer + c.nullOffset)) {
        out.kind = DbValue::Kind::Null;
        return;
    }
    const unsigned char* data = buffer + c.offset;
    // These helpers set the kind together with its field, so each case ends in a single return.
    const auto number = [&](double value) {
        out.kind = DbValue::Kind::Double;
        out.number = value;
    };
    const auto whole = [&](qint64 value, DbValue::Kind kind) {
        out.kind = kind;
        out.integer = value;
    };
    const auto other = [&](QVariant value) {
        out.kind = DbValue::Kind::Other;
        out.other = std::move(value);
    };
    switch (c.type) {
    // CHAR is padded to its full byte length, so trailing spaces are cut before decoding: "ab" in
    // CHAR(5) comes back as "ab". Octet CHAR keeps all its bytes, padding included.
    case SQL_TEXT: {
        const char* s = reinterpret_cast<const char*>(data);
        if (c.charSet == CharSetOctets)
            return other(QByteArray(s, static_cast<qsizetype>(c.length)));
        int n = static_cast<int>(c.length);
        while (n > 0 && s[n - 1] == ' ')
            --n;
        out.kind = DbValue::Kind::Text;
        out.text = SqlText::decode(s, n);
        return;
    }
    // VARYING starts with a two-byte length, and only that many bytes are decoded.
    case SQL_VARYING: {
        ISC_USHORT n = 0;
        std::memcpy(&n, data, sizeof n);
        const char* s = reinterpret_cast<const char*>(data + sizeof n);
        if (c.charSet == CharSetOctets)
            return other(QByteArray(s, n));
        out.kind = DbValue::Kind::Text;
        out.text = SqlText::decode(s, n);
        return;
    }
    // With a scale the integer becomes a double: SHORT 1234 with scale -2 reads as 12.34.
    case SQL_SHORT: {
        ISC_SHORT v;
        std::memcpy(&v, data, sizeof v);
        return c.scale ? number(scaled(v, c.scale)) : whole(v, DbValue::Kind::Int);
    }
    case SQL_LONG: {
        ISC_LONG v;
        std::memcpy(&v, data, sizeof v);
        return c.scale ? number(scaled(v, c.scale)) : whole(v, DbValue::Kind::Int);
    }
    // Unscaled INT64 stays LongLong, so values beyond int range keep their value.
    case SQL_INT64: {
        ISC_INT64 v;
        std::memcpy(&v, data, sizeof v);
        return c.scale ? number(scaled(v, c.scale)) : whole(v, DbValue::Kind::LongLong);
    }
    case SQL_FLOAT: {
        float v;
        std::memcpy(&v, data, sizeof v);
        return number(static_cast<double>(v));
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double v;
        std::memcpy(&v, data, sizeof v);
        return number(v);
    }
    // Dates stay a day number here; toVariant turns them into a QDate.
    case SQL_TYPE_DATE: {
        ISC_DATE v;
        std::memcpy(&v, data, sizeof v);
        return whole(julianDay(v), DbValue::Kind::Date);
    }
    case SQL_TYPE_TIME: {
        ISC_TIME v;
        std::memcpy(&v, data, sizeof v);
        return other(QVariant(toQTime(v)));
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP v;
        std::memcpy(&v, data, sizeof v);
        return other(QVariant(QDateTime(toQDate(v.timestamp_date), toQTime(v.timestamp_time))));
    }
    // Any nonzero byte reads as true.
    case SQL_BOOLEAN:
        return other(QVariant(*data != 0));
    // Reads the whole blob by its id, in chunks of BlobSegment bytes, inside the statement's
    // current transaction.
    case SQL_BLOB: {
        ISC_QUAD id;
        std::memcpy(&id, data, sizeof id);
        QByteArray bytes;
        fbCall([&] {
            FbStatus status;
            IBlob* blob = transaction_.get().database().handle()->openBlob(&status, transaction_.get().handle(),
                                                                          &id, 0, nullptr);
            char chunk[BlobSegment];
            for (;;) {
                unsigned got = 0;
                const int rc = blob->getSegment(&status, sizeof chunk, chunk, &got);
                // RESULT_SEGMENT means the chunk held only part of a segment. Both it and
                // RESULT_OK carry data; any other result ends the loop.
                if (rc == IStatus::RESULT_OK || rc == IStatus::RESULT_SEGMENT)
                    bytes.append(chunk, got);
                else
                    break;
            }
            blob->close(&status);
        });
        // Subtype 1 is a text blob and becomes Text unless its charset is octets; every other blob
        // comes back as bytes.
        if (c.subType == 1 && c.charSet != CharSetOctets) {
            out.kind = DbValue::Kind::Text;
            out.text = SqlText::decode(bytes.constData(), static_cast<int>(bytes.size()));
            return;
        }
        return other(bytes);
    }
    // SQL_NULL columns carry no data and read as null.
    case SQL_NULL:
        out.kind = DbValue::Kind::Null;
        return;
    default:
        throw DbError(QStringLiteral("Column %1 has a type this program cannot read.").arg(c.name));
    }
}

// Goes through DbValue so that the QVariant path and the DbValue path decode alike.
QVariant DbStatement::readColumn(const unsigned char* buffer, const DbColumn& c) const
{
    DbValue value;
    readValue(buffer, c, value);
    return value.toVariant();
}

// One QVariant per column, in select-list order.
QVariantList DbStatement::readRow(const unsigned char* buffer) const
{
    QVariantList row;
    row.reserve(static_cast<qsizetype>(columns_.size()));
    for (const DbColumn& c : columns_)
        row.append(readColumn(buffer, c));
    return row;
}

QVariantList DbStatement::execute()
{
    // buildInput runs first, so a bad binding throws before the engine executes anything.
    auto input = buildInput();
    std::unique_ptr<unsigned char[]> output(new unsigned char[std::max(1u, outputLength_)]());
    // Output is read only for non-selects that have columns, such as EXECUTE PROCEDURE or
    // RETURNING; a select never returns a row from here.
    const bool hasOutput = !columns_.empty() && !isSelect();
    fbCall([&] {
        FbStatus status;
        if (isSelect()) {
            // A select run for its side effect (a selectable procedure): read and drop its rows.
            IResultSet* rs = statement_->openCursor(&status, transaction_.get().handle(), input->meta,
                                                    input->buffer.get(), outputMeta_, 0);
            while (rs->fetchNext(&status, output.get()) == IStatus::RESULT_OK) {
            }
            rs->close(&status);
            // A select reports 0 affected rows, however many it fetched.
            affectedRows_ = 0;
            return;
        }
        statement_->execute(&status, transaction_.get().handle(), input->meta, input->buffer.get(),
                            hasOutput ? outputMeta_ : nullptr, hasOutput ? output.get() : nullptr);
        // The affected-record count of this execution, kept for affectedRows until the next
        // execute.
        affectedRows_ = statement_->getAffectedRecords(&status);
    });
    // Decoded after fbCall returns, from the buffer the engine filled.
    return hasOutput ? readRow(output.get()) : QVariantList();
}

std::unique_ptr<DbCursor> DbStatement::open()
{
    // Unlike execute, open accepts only selects. The cursor uses this statement's columns and
    // readValue for every read.
    if (!isSelect())
        throw DbError(QStringLiteral("Only a select statement opens a cursor."));
    auto input = buildInput();
    IResultSet* rs = fbCall([&] {
        FbStatus status;
        return statement_->openCursor(&status, transaction_.get().handle(), input->meta, input->buffer.get(),
                                      outputMeta_, 0);
    });
    return std::unique_ptr<DbCursor>(new DbCursor(*this, rs));
}

// The buffer is sized by the statement's output length, at least one byte, and every fetch reuses
// it.
DbCursor::DbCursor(DbStatement& statement, IResultSet* resultSet)
    : statement_(statement), resultSet_(resultSet),
      buffer_(new unsigned char[std::max(1u, statement.outputLength_)]())
{
}

DbCursor::~DbCursor()
{
    try {
        close();
    } catch (const DbError&) {
        // The transaction may already be gone; nothing remains to release.
    }
}

// Once the rows run out the result set is closed, and later calls return false without touching
// the engine.
bool DbCursor::fetch()
{
    if (!resultSet_)
        return false;
    onRow_ = fbCall([&] {
        FbStatus status;
        return resultSet_->fetchNext(&status, buffer_.get()) == IStatus::RESULT_OK;
    });
    if (!onRow_)
        close();
    return onRow_;
}

QVariant DbCursor::value(int column) const
{
    // Both checks come first; the value is converted from the buffer anew on each call.
    if (!onRow_ || column < 0 || column >= static_cast<int>(columns().size()))
        throw DbError(QStringLiteral("No value at column %1.").arg(column));
    return statement_.readColumn(buffer_.get(), columns()[static_cast<size_t>(column)]);
}

void DbCursor::read(int column, DbValue& out) const
{
    if (!onRow_ || column < 0 || column >= static_cast<int>(columns().size()))
        throw DbError(QStringLiteral("No value at column %1.").arg(column));
    statement_.readValue(buffer_.get(), columns()[static_cast<size_t>(column)], out);
}

// sums[i] and present[i] belong to columns[i], not to the column number. For columns {3, 5}, a row
// with 12.5 in column 3 and null in column 5 adds 12.5 to sums[0] and sets present[0], leaving
// sums[1] and present[1] as they were.
void DbCursor::addNumbers(const std::vector<int>& columns, std::vector<double>& sums, std::vector<bool>& present) const
{
    const std::vector<DbColumn>& all = this->columns();
    if (!onRow_ || sums.size() < columns.size() || present.size() < columns.size())
        throw DbError(QStringLiteral("No row to add up."));
    const unsigned char* buffer = buffer_.get();
    DbValue value;
    for (size_t i = 0; i < columns.size(); ++i) {
        const int column = columns[i];
        if (column < 0 || column >= static_cast<int>(all.size()))
            throw DbError(QStringLiteral("No value at column %1.").arg(column));
        const DbColumn& c = all[static_cast<size_t>(column)];
        if (*reinterpret_cast<const short*>(buffer + c.nullOffset))
            continue;
        if (c.type == SQL_DOUBLE) { // the amounts: straight from the message
            double v;
            std::memcpy(&v, buffer + c.offset, sizeof v);
            sums[i] += v;
            present[i] = true;
            continue;
        }
        // Other types go through readValue. Dates, text and other kinds are skipped and leave
        // present unchanged, even though a date carries an integer.
        statement_.readValue(buffer, c, value);
        if (value.kind == DbValue::Kind::Double)
            sums[i] += value.number;
        else if (value.kind == DbValue::Kind::Int || value.kind == DbValue::Kind::LongLong)
            sums[i] += static_cast<double>(value.integer);
        else
            continue;
        present[i] = true;
    }
}

QVariant DbCursor::value(const QString& name) const
{
    // Finds the first column whose alias matches case-insensitively.
    const int i = statement_.columnIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("The result has no column \"%1\".").arg(name));
    return value(i);
}

bool DbCursor::isNull(int column) const
{
    // Converts the whole value just to test it; an invalid QVariant means null, and a bad column
    // or no current row throws.
    return !value(column).isValid();
}

QVariantList DbCursor::row() const
{
    // Needs a current row, unlike fetchAll, which fetches its own rows.
    if (!onRow_)
        throw DbError(QStringLiteral("The cursor is not on a row."));
    return statement_.readRow(buffer_.get());
}

std::vector<QVariantList> DbCursor::fetchAll()
{
    // Collects rows from the current position on, so a row already fetched is not included; the
    // cursor ends up closed.
    std::vector<QVariantList> rows;
    while (fetch())
        rows.push_back(statement_.readRow(buffer_.get()));
    return rows;
}

void DbCursor::close()
{
    if (!resultSet_)
        return;
    // The pointer and the row flag are cleared before closing, so even a failed close leaves the
    // cursor closed and it is never closed twice. On failure, release drops the reference and the
    // error is rethrown.
    IResultSet* rs = resultSet_;
    resultSet_ = nullptr;
    onRow_ = false;
    fbCall([&] {
        FbStatus status;
        try {
            rs->close(&status);
        } catch (...) {
            rs->release();
            throw;
        }
    });
}
