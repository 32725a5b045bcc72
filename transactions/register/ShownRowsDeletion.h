#pragma once
#include <QString>

class RegisterFilter;
class Tdm;

// "Delete Transaction" with the whole register selected: one statement deletes every actual row
// the register's conditions select (never a forecast or scheduled row), inside one database
// transaction that is rolled back when it would delete another number of rows than the register
// shows (the rows changed since they were read).
class ShownRowsDeletion
{
public:
    struct Result
    {
        bool deleted = false;
        int expected = 0; // the rows the register shows
        int selected = 0; // the rows the conditions select now
    };

    static const QString ChangedMessage;

    // The statement, from the same conditions as the register's query.
    static QString statement(const RegisterFilter& filter);

    // Deletes, or deletes nothing and says why (Result::deleted false). Database errors are rolled
    // back and raised after the central handler saw them.
    static Result run(Tdm& module, const RegisterFilter& filter, int shownRows);
};
