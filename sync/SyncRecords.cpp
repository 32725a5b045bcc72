/*
 * Builds the JSON requests sent to the synchronisation service and reads its replies into the
 * records. Every reply passes through parseBody, which caps the size, falls back to Windows-1252
 * for invalid UTF-8, parses without throwing and accepts only an object. The field readers text,
 * flag and number turn a missing or wrong-kinded member into an empty, false or absent value
 * instead of failing. Date-times travel as fixed text, with the zero date meaning never in both
 * directions. The two list replies share one template that requires a nested result object.
 */
#include "sync/SyncRecords.h"

#include "shell/Win1252.h"

#include <QTimeZone>
#include <cmath>
#include <nlohmann/json.hpp>

using ordered_json = nlohmann::ordered_json;

namespace SyncRecords {
namespace {

const QDateTime& zeroDate()
{
    // Serves as "never": dateTimeText writes it for an invalid value, and parseDateTime turns it
    // back into an invalid one.
    static const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    return zero;
}

constexpr qsizetype kMaxTextLength = 1000;

std::string utf8(const QString& text)
{
    return text.toStdString();
}

// Text of a member; a number is taken as its text (some services send numbers for ids),
// anything else is empty. Overlong text is cut.
QString text(const ordered_json& object, const char* name)
{
    const auto it = object.find(name);
    // A missing member, a boolean, a float, an object or an array all read as empty; an integer 42
    // reads as "42".
    if (it == object.end())
        return {};
    QString value;
    if (it->is_string())
        value = QString::fromStdString(it->get_ref<const std::string&>());
    else if (it->is_number_integer())
        value = QString::number(it->get<long long>());
    else if (it->is_number_unsigned())
        value = QString::number(it->get<unsigned long long>());
    return value.left(kMaxTextLength);
}

bool flag(const ordered_json& object, const char* name)
{
    // Only true, a nonzero integer, "true" or "1" count; "yes", "0" and the float 1.0 read as
    // false.
    const auto it = object.find(name);
    if (it == object.end())
        return false;
    if (it->is_boolean())
        return it->get<bool>();
    if (it->is_number_integer())
        return it->get<long long>() != 0;
    if (it->is_string())
        return it->get_ref<const std::string&>() == "true" || it->get_ref<const std::string&>() == "1";
    return false;
}

// The reply as JSON: UTF-8 when it is valid UTF-8, else read as Windows-1252.
std::optional<ordered_json> parseBody(QByteArrayView body)
{
    // Checked before the bytes are copied, so an oversized reply costs no allocation.
    if (body.size() > MaxReplySize)
        return std::nullopt;
    QByteArray bytes = body.toByteArray();
    // Converting to UTF-8 first keeps the parser from rejecting replies written in Windows-1252.
    if (!Win1252::isValidUtf8(bytes))
        bytes = Win1252::decode(bytes).toUtf8();
    // With exceptions disabled, malformed JSON yields a discarded value instead of throwing.
    ordered_json json = ordered_json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    return json;
}

Result resultOf(const ordered_json& object)
{
    Result result;
    // ok stays text: succeeded and refused compare it with "true" and "false", so any other value
    // counts as neither.
    result.ok = text(object, "ok");
    result.message = text(object, "message");
    const QString time = text(object, "SyncTime");
    // An absent SyncTime leaves syncTime invalid, as does an unreadable time or the zero date.
    if (!time.isEmpty())
        result.syncTime = parseDateTime(time);
    return result;
}

std::optional<Result> nestedResult(const ordered_json& json)
{
    const auto it = json.find("result");
    // A missing or non-object result makes the whole reply a failed call.
    if (it == json.end() || !it->is_object())
        return std::nullopt;
    return resultOf(*it);
}

const ordered_json* arrayMember(const ordered_json& json, const char* name)
{
    const auto it = json.find(name);
    return it != json.end() && it->is_array() ? &*it : nullptr;
}

ordered_json titleJson(const Title& title)
{
    ordered_json json;
    json["TITYPE"] = utf8(title.type);
    json["TIID"] = utf8(title.id);
    json["TICID"] = utf8(title.classId);
    json["TIDSC30"] = utf8(title.name);
    json["TIORDER"] = utf8(title.order);
    // TIDEL is sent as a JSON boolean, while every other field is sent as a string.
    json["TIDEL"] = title.deleted;
    // An invalid QDateTime always goes out, so each name is sent with the zero-date text.
    json["TILUPT"] = utf8(dateTimeText({}));
    return json;
}

std::optional<double> number(const ordered_json& object, const char* name)
{
    const auto it = object.find(name);
    if (it == object.end())
        return std::nullopt;
    // A string such as " 12.5 " is trimmed and read as 12.5; text that is not a number, NaN and
    // infinity all give no value.
    if (it->is_number()) {
        const double value = it->get<double>();
        return std::isfinite(value) ? std::optional(value) : std::nullopt;
    }
    if (it->is_string()) {
        bool ok = false;
        const double value = QString::fromStdString(it->get_ref<const std::string&>()).trimmed().toDouble(&ok);
        return ok && std::isfinite(value) ? std::optional(value) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace

QString dateTimeText(const QDateTime& value)
{
    const QDateTime& shown = value.isValid() ? value : zeroDate();
    // The text has no zone or milliseconds; parseDateTime reads this form back.
    return shown.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

QDateTime parseDateTime(const QString& text)
{
    const QString trimmed = text.trimmed().left(40);
    // A full ISO date-time is tried first; a bare yyyy-MM-dd of exactly ten characters then
    // becomes midnight, and anything else stays invalid.
    QDateTime value = QDateTime::fromString(trimmed, Qt::ISODate);
    if (!value.isValid()) {
        const QDate date = QDate::fromString(trimmed.left(10), Qt::ISODate);
        if (date.isValid() && (trimmed.size() == 10))
            value = QDateTime(date, QTime(0, 0));
    }
    // Any time on the zero day counts as never, not just midnight.
    if (!value.isValid() || value == zeroDate() || value.date() == zeroDate().date())
        return {};
    // The service's clock is kept as it sends it: no zone conversion.
    return QDateTime(value.date(), value.time());
}

QByteArray accountRequest(const QString& email, const QString& digest)
{
    ordered_json json;
    json["method"] = "account-get-status";
    json["email"] = utf8(email);
    json["password"] = utf8(digest);
    return QByteArray::fromStdString(json.dump());
}

QByteArray request(const Request& request)
{
    ordered_json json;
    json["email"] = utf8(request.email);
    json["password"] = utf8(request.digest);
    ordered_json client;
    client["CIID"] = utf8(request.client.id);
    client["CIDSC30"] = "Windows; ";
    client["CILST"] = utf8(dateTimeText(request.client.lastTitles));
    json["clientInfo"] = std::move(client);
    ordered_json options;
    // The service receives the purge flag as the string "1" or "0", not as a boolean.
    options["purgeDictionaries"] = request.purgeNames ? "1" : "0";
    json["options"] = std::move(options);
    // The dictionaries member is always present, as an empty array when there are no names.
    ordered_json names = ordered_json::array();
    for (const Title& title : request.names)
        names.push_back(titleJson(title));
    json["dictionaries"] = std::move(names);
    return QByteArray::fromStdString(json.dump());
}

std::optional<Result> parseAccountReply(const QByteArray& body)
{
    const auto json = parseBody(body);
    if (!json)
        return std::nullopt;
    return resultOf(*json);
}

std::optional<Result> parseUploadReply(const QByteArray& body)
{
    // Only the first occurrence counts, and the text must have no space before the colon; without
    // a match the reply fails.
    const qsizetype start = body.indexOf(QByteArrayLiteral("{\"result\""));
    if (start < 0)
        return std::nullopt;
    const auto json = parseBody(QByteArrayView(body).sliced(start));
    if (!json)
        return std::nullopt;
    return nestedResult(*json);
}

namespace {

// A reply with a result and a list of records under one member; items that are not objects are
// skipped, each object is read by readItem.
template <typename Reply, typename Item, typename ReadItem>
std::optional<Reply> parseListReply(const QByteArray& body, const char* member, std::vector<Item> Reply::*list,
                                    ReadItem readItem)
{
    const auto json = parseBody(body);
    if (!json)
        return std::nullopt;
    auto result = nestedResult(*json);
    if (!result)
        return std::nullopt;
    // The reply is built with an empty list, so a missing or non-array member still succeeds with
    // no records.
    Reply reply{*result, {}};
    if (const ordered_json* items = arrayMember(*json, member)) {
        for (const ordered_json& item : *items) {
            if (item.is_object())
                (reply.*list).push_back(readItem(item));
        }
    }
    return reply;
}

} // namespace

std::optional<NamesReply> parseNamesReply(const QByteArray& body)
{
    return parseListReply(body, "dictionaries", &NamesReply::names, [](const ordered_json& item) {
        // A missing field becomes an empty string and a missing TIDEL becomes false; no item is
        // rejected.
        return Title{text(item, "TITYPE"), text(item, "TIID"), text(item, "TICID"),
                     text(item, "TIDSC30"), text(item, "TIORDER"), flag(item, "TIDEL")};
    });
}

std::optional<TransactionsReply> parseTransactionsReply(const QByteArray& body)
{
    return parseListReply(body, "transactions", &TransactionsReply::transactions, [](const ordered_json& item) {
        Transaction t;
        t.type = text(item, "TRTYPE");
        const QDateTime date = parseDateTime(text(item, "TRDATE"));
        // A date that cannot be read, or the zero date, leaves an invalid QDate for the store to
        // judge.
        t.date = date.isValid() ? date.date() : QDate();
        const auto amount = number(item, "TRAA");
        // A missing or unreadable TRAA gives amount 0 with amountValid false, which keeps it apart
        // from a real zero.
        t.amountValid = amount.has_value();
        t.amount = amount.value_or(0);
        t.category1 = text(item, "TRCAT1");
        t.category2 = text(item, "TRCAT2");
        t.category3 = text(item, "TRCAT3");
        t.remark = text(item, "TRRMK");
        t.account = text(item, "TRACID");
        // Dumped without spacing and with members in the order received, so records that differ in
        // any field, or in the order of their fields, give different texts.
        t.canonical = QByteArray::fromStdString(item.dump());
        return t;
    });
}

} // namespace SyncRecords
