#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// Commands that run without a display ("tallicor import FILE ...", "tallicor decrypt-file IN OUT"):
// the program's first argument names one, the rest are its own. Each command parses its arguments
// with QCommandLineParser, prints results on standard output and errors on standard error, and
// returns the process exit code (0 on success). They share the window's core code, never its screens.
struct ConsoleCommand
{
    QString name;
    QString synopsis;  // "import FILE --account NAME [--dry-run]"
    QString summary;   // one line for the program's usage text
    // The arguments with the command's name taken out ("tallicor", then the command's own), as
    // QCommandLineParser::process expects them; runs inside a QCoreApplication.
    std::function<int(const QStringList& arguments)> run;
};

class ConsoleCommands
{
public:
    static void add(ConsoleCommand command);
    static const ConsoleCommand* find(const QString& name);
    static const std::vector<ConsoleCommand>& all();
    // "Usage:" lines of the window's options and every command.
    static QString usage();

    // Whether argv[1] names a command, or asks for the usage (--help, -h) or the version (--version);
    // otherwise the caller starts the window.
    static bool isCommand(int argc, char** argv);
    // Runs that command in a console application (no display) and returns its exit code.
    static int run(int argc, char** argv);
};
