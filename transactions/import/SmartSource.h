#pragma once
#include <QString>
#include <QStringList>

struct ColumnRoles;

// The text a learned rule belongs to: the first of the multi-column fields (priority 1, 2, 3)
// that still holds text once reduced. Reducing keeps what stands before the first "#" and before
// the first digit, then trims spaces and control characters: "CAFE NERO #1234 LONDON" reduces to
// "CAFE NERO", "ACME LTD 0042" to "ACME LTD", a card number to nothing.
namespace SmartSource {

QString reduce(const QString& text);
QString of(const QStringList& fields, const ColumnRoles& roles);

// Rule texts are stored in a column of 250 characters.
inline constexpr int MaxLength = 250;

} // namespace SmartSource
