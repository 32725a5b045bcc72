#pragma once
#include <QString>
#include <QStringList>

// The desktop's calculator, started by "Open Calculator": the first program of a list that is
// installed, started detached with an argument list (never through a shell).
class DesktopCalculator
{
public:
    static QStringList defaultPrograms(); // gnome-calculator, kcalc, galculator, qalculate-gtk, xcalc

    // The list tried in order; the defaults until set.
    static QStringList programs();
    static void setPrograms(const QStringList& programs);

    // The first program of the list found on the search path (or given by an absolute path that
    // is executable); empty when none is installed.
    static QString findProgram(const QStringList& candidates);

    // Starts the calculator; false with a message for the user when none can be started.
    static bool start(QString* error = nullptr);
    // Starts it and shows the message when that fails.
    static void open();
};
