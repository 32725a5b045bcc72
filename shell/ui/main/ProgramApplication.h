#pragma once
#include <QApplication>

// The program's application object. An exception that escapes an event handler would otherwise
// end the process through std::terminate, leaving the marker, the lock and the run's settings
// behind: here it reaches the default error box and the program goes on (a fatal database error
// ends it through the box, cleaning up).
class TApplication : public QApplication
{
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
