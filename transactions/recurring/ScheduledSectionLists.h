#pragma once
#include <QList>
#include <QString>

class Dataset;
class Tdm;

// The lists the scheduled-transactions section works on and its steps that need no window:
// showing the section (the type, interval, category and group lists, then the definitions at
// the remembered row), leaving it (pending edits stored, lists closed and the forecast
// generated anew from the definitions), and moving a definition among those of its date.
class ScheduledSectionLists
{
public:
    static const QString SortedByDateMessage;

    // The data module's definitions (nullptr without an open data module).
    static Dataset* definitions();

    void open();
    // A new definition nothing was typed into disappears; a pending edit is stored (a refused
    // one has shown its message and is dropped, so that the section can be left); the lists
    // this section opened are closed; ACTIVATERECURRINGTRANSACTIONS brings the forecast in line.
    void leave();

    enum class MoveResult { Nothing, Moved, NotMoved };
    // UPDOWN_TRANSACTION on the current definition. Moved: re-read, the cursor on it. NotMoved:
    // a neighbour on another start date (the caller says that the list is sorted by date).
    MoveResult move(bool up);

    // Whether the type list offers a transaction type of this class letter: every class but
    // "R", "S", "F" and "A", and those three first ones while reimbursements, special projects
    // and future income are enabled. (The same rule as the data module's offered-type list,
    // worked out here from the full type list.)
    static bool typeOffered(const QString& classLetter);

    // ACTIVATERECURRINGTRANSACTIONS: the forecast rows match the definitions up to today plus
    // RecurringHorizonDays.
    static void regenerateForecast();

private:
    QList<Dataset*> lookupLists(Tdm& module) const;

    QList<Dataset*> opened_;
};
