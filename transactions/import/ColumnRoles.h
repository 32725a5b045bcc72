#pragma once
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// What each statement column means for one account. Columns are numbered from 1; 0 means that
// no column has the role.
struct ColumnRoles
{
    // Role codes as stored in STATEMENT_MAPPING.CMMAPPING, in the order of the pick list.
    enum Code {
        Amount = 1,
        Date = 2,
        Multi1 = 3,
        Multi2 = 4,
        Multi3 = 5,
        Budget = 6,
        Place = 7,
        Purpose = 8,
        DontImport = 9,
        Comment = 10,
    };

    int date = 0;
    int amount1 = 0;
    int amount2 = 0;
    int budget = 0;
    int place = 0;
    int purpose = 0;
    int comment = 0;
    int multi1 = 0;
    int multi2 = 0;
    int multi3 = 0;

    bool hasMultiColumn() const { return multi1 || multi2 || multi3; }

    // The pick-list order of the codes and their captions (place, purpose and comment captions
    // follow the custom column names).
    static const std::vector<int>& pickListCodes();
    static QString caption(int code, const QString& placeCaption = QStringLiteral("Place"),
                           const QString& purposeCaption = QStringLiteral("Category"),
                           const QString& commentCaption = QStringLiteral("Comment"));

    // The roles of stored mapping rows (column, code), read in column order: for each role the
    // first column that has it counts, the first two amount columns are Amount 1 and 2. Rows for
    // columns beyond the statement's columnCount are ignored.
    static ColumnRoles fromMapping(std::vector<std::pair<int, int>> rows, int columnCount);

    // Roles recognised from header names (case-sensitive): a name containing "Date" is the date,
    // names containing "Amount" the amounts, "Merchant" the first multi-column text, "Budget" or
    // "Category" the budget category.
    static ColumnRoles recognise(const QStringList& headerNames);

    // The code of each column 1..columnCount under these roles (9 where none).
    std::vector<int> codes(int columnCount) const;
};
