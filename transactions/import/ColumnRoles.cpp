/*
 * Translates between statement columns and their import roles. Stored mapping rows or header names
 * fill a ColumnRoles, and codes() turns the roles back into one code per column for the pick list.
 * Each role holds a 1-based column number, and 0 means unset. When several columns claim a role,
 * the first one kept wins.
 */
#include "ColumnRoles.h"

#include <algorithm>

const std::vector<int>& ColumnRoles::pickListCodes()
{
    // The pick list follows this order, not the numeric order of the codes: Comment (10) comes
    // before Multi1 (3).
    static const std::vector<int> codes{Amount, Date, Budget, Place, Purpose, Comment, Multi1, Multi2, Multi3, DontImport};
    return codes;
}

QString ColumnRoles::caption(int code, const QString& placeCaption, const QString& purposeCaption,
                             const QString& commentCaption)
{
    switch (code) {
    case Amount: return QStringLiteral("Amount");
    case Date: return QStringLiteral("Date");
    case Budget: return QStringLiteral("Budget");
    case Place: return placeCaption.isEmpty() ? QStringLiteral("Place") : placeCaption;
    case Purpose: return purposeCaption.isEmpty() ? QStringLiteral("Category") : purposeCaption;
    case Comment: return commentCaption.isEmpty() ? QStringLiteral("Comment") : commentCaption;
    case Multi1: return QStringLiteral("Multi-column Priority 1");
    case Multi2: return QStringLiteral("Multi-column Priority 2");
    case Multi3: return QStringLiteral("Multi-column Priority 3");
    case DontImport: return QStringLiteral("Don't Import");
    default: return caption(Purpose, placeCaption, purposeCaption, commentCaption); // the fifth item
    }
}

ColumnRoles ColumnRoles::fromMapping(std::vector<std::pair<int, int>> rows, int columnCount)
{
    // Sorting the (column, code) pairs makes "first column" mean the lowest column number,
    // whatever order the rows arrived in.
    std::sort(rows.begin(), rows.end());
    ColumnRoles roles;
    auto setOnce = [](int& role, int column) {
        if (role == 0)
            role = column;
    };
    for (const auto& [column, code] : rows) {
        // Column 0, negative columns and columns past the statement's width are dropped.
        if (column < 1 || column > columnCount)
            continue;
        switch (code) {
        case Amount:
            // A third Amount column is ignored, because setOnce leaves amount2 alone once it is
            // set.
            if (roles.amount1 == 0)
                roles.amount1 = column;
            else
                setOnce(roles.amount2, column);
            break;
        case Date: setOnce(roles.date, column); break;
        case Budget: setOnce(roles.budget, column); break;
        case Place: setOnce(roles.place, column); break;
        case Purpose: setOnce(roles.purpose, column); break;
        case Comment: setOnce(roles.comment, column); break;
        case Multi1: setOnce(roles.multi1, column); break;
        case Multi2: setOnce(roles.multi2, column); break;
        case Multi3: setOnce(roles.multi3, column); break;
        default: break;
        }
    }
    return roles;
}

ColumnRoles ColumnRoles::recognise(const QStringList& headerNames)
{
    ColumnRoles roles;
    for (int k = 0; k < headerNames.size(); ++k) {
        const QString& name = headerNames.at(k);
        const int column = k + 1;
        // Date is tested before Amount, so a header such as "Amount Date" becomes the date column.
        // Budget and Category must match the whole name.
        if (name.contains(QLatin1String("Date"))) {
            if (roles.date == 0)
                roles.date = column;
        } else if (name.contains(QLatin1String("Amount"))) {
            if (roles.amount1 == 0)
                roles.amount1 = column;
            else if (roles.amount2 == 0)
                roles.amount2 = column;
        } else if (name == QLatin1String("Merchant")) {
            if (roles.multi1 == 0)
                roles.multi1 = column;
        } else if (name == QLatin1String("Budget") || name == QLatin1String("Category")) {
            if (roles.budget == 0)
                roles.budget = column;
        }
    }
    return roles;
}

std::vector<int> ColumnRoles::codes(int columnCount) const
{
    // A negative columnCount gives an empty vector rather than a negative size.
    std::vector<int> result(std::max(columnCount, 0), DontImport);
    auto put = [&](int column, int code) {
        // A column keeps the first code put on it. Example: date 3 and amount1 3 give code 2
        // (Date) at index 2, and the amount role is not shown.
        if (column >= 1 && column <= columnCount && result[column - 1] == DontImport)
            result[column - 1] = code;
    };
    put(date, Date);
    put(amount1, Amount);
    put(amount2, Amount);
    put(budget, Budget);
    put(place, Place);
    put(purpose, Purpose);
    put(comment, Comment);
    put(multi1, Multi1);
    put(multi2, Multi2);
    put(multi3, Multi3);
    return result;
}
