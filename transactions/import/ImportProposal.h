#pragma once
#include <QDate>
#include <QString>
#include <QStringList>

// A proposed transaction for one statement line, or the reason why the line is not proposed.
struct ImportProposal
{
    enum class Reason {
        None,           // proposed and ticked
        Flagged,        // date or amount cannot be read: never imported
        Duplicate,      // the register already holds it
        OlderThan,      // before "Hide transactions older than:"
        BelowThreshold, // smaller than "Hide transactions smaller than:"
        Unticked,       // unticked by the user
    };

    int lineId = 0;
    int fileLine = 0;
    QDate date;          // invalid for a flagged line without a date
    int order = 0;       // TRORDER: after the rows stored on the date, in statement order
    qint64 cents = 0;    // signed: > 0 on "+", otherwise on "-"
    int type = 2;        // TRTYPEID
    int category1 = 0;   // TRCAT1..3, 0 = none
    int category2 = 0;
    int category3 = 0;
    // Names from mapped columns that are not categories yet: created by the import itself.
    QString newCategory1, newCategory2, newCategory3;
    QString comment;
    QString smartSource;
    bool ruleApplied = false;
    bool useSmart = true; // "User Mapping": takes part in learning and propagation
    bool ticked = true;
    Reason reason = Reason::None;
    int matchedTransaction = 0; // TRID of the stored row a duplicate matches
    QStringList problems;

    bool importable() const { return ticked && date.isValid() && reason != Reason::Flagged; }
    bool hidden() const { return reason == Reason::OlderThan || reason == Reason::BelowThreshold; }
    QString reasonText() const;
    static QString reasonName(Reason reason);
};
