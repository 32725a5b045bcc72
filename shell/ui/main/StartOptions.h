#pragma once
#include <QString>
#include <QStringList>
#include <optional>

// The program's command line: "--screenshot FILE" saves a picture of the main window after
// start and closes; "--section ID" starts at that section.
struct StartOptions
{
    QString screenshotFile;
    int section = 0;
    QString sessionFile; // hidden "--unattended FILE": scripted edits, then the normal close

    // Arguments without the program name's own Qt options; nullopt with a message on error.
    static std::optional<StartOptions> parse(const QStringList& arguments, QString* error);
};
