#pragma once
#include <QDate>
#include <QString>
#include <QVariant>

#include "shell/ProcessState.h"

// Where the register's cursor was, remembered at every scroll so that a re-read can put it back
// (nulls as 0; a row without a type, a subtotal row of the register, as "Z").
struct RememberedRow
{
    QString type = QStringLiteral("Z");
    int trid = 0;
    QDate date;
    int order = 0;
    int fiscalYear = 0;
    int week = 0;
    int period = 0;
    int category1 = 0;
};

// The posting rules' own state: the insert anchor, the register's date window, the marks of the
// category and filter lists and of deletions, and the remembered positions. One instance, owned
// by the posting rules on the data module; the process-wide recalculation and stale marks live in
// ProcessState.
struct PostingState
{
    // The next new row's date and TRORDER, taken from the grid position.
    QDate InsertAnchorDate;
    int InsertAnchorOrder = 0;
    bool InsertAnchorKnown = false;
    // The next new row goes after the last row (Down on the last row); the grid sets it, so it is
    // the process-wide mark.
    bool& AppendAtEnd = ProcessState::instance().AppendAtEnd;
    // A dataset is being re-read: scroll handling is skipped.
    bool RefreshingGrid = false;
    // The register's date window, also used by its deletions.
    QDate RegisterDateFrom;
    QDate RegisterDateThru;

    // A new budget category, place, purpose or comment was entered: the register's filter list
    // is re-read after the next post.
    bool Cat1ListStale = false;
    bool Cat2ListStale = false;
    bool Cat3ListStale = false;
    bool RemarkListStale = false;
    // A category reference changed: the category lists are refreshed at the next section switch.
    bool CategoryCleanupPending = false;

    // Marks of one delete command: a subtotal row was hit, a transaction row was deleted.
    bool SubtotalDeleteHit = false;
    bool RowDeleteDone = false;

    RememberedRow registerRow;
    int forecastTrid = 0;
    int scheduledTrid = 0;

    // The statement import's running balance of the target account.
    double ImportBalance = 0;
};
