#pragma once
#include <QString>
#include <functional>

class DbError;

// What the program does with a database error, decided by the engine's error code first and the
// message text second:
//   Fatal      "Database problem!" and the process ends (the file cannot be read or written)
//   Abandon    a fixed message is shown and the operation is given up silently
//   Stop       a fixed message is shown and the error goes no further
//   Raise      nothing is shown here; the error reaches the caller
class DatabaseErrorPolicy
{
public:
    enum class Action { Raise, Fatal, Abandon, Stop };
    struct Decision
    {
        Action action = Action::Raise;
        QString message;
    };

    static Decision decide(const DbError& error);

    static const QString DatabaseProblem;
    static const QString CurrenciesUnique;
    static const QString BlankDate;
    static const QString AccountLimit;
};

// The central handler: every caller that catches a DbError passes it here. It shows the message
// through the sink and then throws SilentAbort (Abandon, Stop), ends the process (Fatal, through the
// sink's fatal path), or returns so that the caller re-throws (Raise).
class DatabaseErrorHandler
{
public:
    // How messages reach the user; the main window installs message boxes, tests a recorder.
    using MessageSink = std::function<void(const QString& text, bool fatal)>;
    static void setMessageSink(MessageSink sink);
    static void handle(const DbError& error);

private:
    static MessageSink& sink();
};
