/*
 * Every event goes through QApplication::notify; any exception escaping a handler goes to the
 * shared error message, and the event counts as unhandled (false).
 */
#include "shell/ui/main/ProgramApplication.h"

#include "shell/ui/framework/Messages.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowEscapedError(std::current_exception());
        return false;
    }
}
