/*
 * Keeps a registry of console commands in a function-local static vector and dispatches the
 * program's first argument to one of them. add registers or replaces a command by name, find looks
 * one up, and usage builds the help text from the fixed window options plus every registered
 * command. isCommand decides, before any application object exists, whether argv[1] is help,
 * version or a registered name; run then creates a QCoreApplication, answers help and version
 * itself, and otherwise hands the remaining arguments to the command, returning its exit code.
 */
#include "shell/ConsoleCommands.h"

#include "version.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

std::vector<ConsoleCommand>& registry()
{
    static std::vector<ConsoleCommand> commands;
    return commands;
}

} // namespace

void ConsoleCommands::add(ConsoleCommand command)
{
    // A second add under the same name replaces the first in place, keeping its position in the
    // usage text.
    for (ConsoleCommand& existing : registry())
        if (existing.name == command.name) {
            existing = std::move(command);
            return;
        }
    registry().push_back(std::move(command));
}

const ConsoleCommand* ConsoleCommands::find(const QString& name)
{
    // The returned pointer stays valid only until a later add appends to the vector.
    for (const ConsoleCommand& command : registry())
        if (command.name == name)
            return &command;
    return nullptr;
}

const std::vector<ConsoleCommand>& ConsoleCommands::all()
{
    return registry();
}

QString ConsoleCommands::usage()
{
    QString text = QStringLiteral(
        "Usage: tallicor [--section ID] [--screenshot FILE]\n"
        "         starts the program's window, at section ID; --screenshot saves a picture of it and closes\n"
        "       tallicor --help | --version\n");
    for (const ConsoleCommand& command : registry())
        text += QStringLiteral("       tallicor %1\n         %2\n").arg(command.synopsis, command.summary);
    return text;
}

namespace {

bool asksForHelp(const QString& argument)
{
    return argument == QLatin1String("--help") || argument == QLatin1String("-h") || argument == QLatin1String("-?");
}

} // namespace

bool ConsoleCommands::isCommand(int argc, char** argv)
{
    if (argc < 2)
        return false;
    // Only argv[1] is examined; the command's own arguments are left to its parser.
    const QString first = QString::fromLocal8Bit(argv[1]);
    return asksForHelp(first) || first == QLatin1String("--version") || find(first) != nullptr;
}

int ConsoleCommands::run(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tallicor"));
    QStringList arguments = QCoreApplication::arguments();
    // value(1) gives an empty string when there is no first argument, which matches neither help,
    // version nor any command name.
    if (asksForHelp(arguments.value(1))) {
        std::fputs(qPrintable(QStringLiteral("Tallicor Personal Finance %1\n\n").arg(QLatin1String(TALLICOR_VERSION)) +
                              usage()),
                   stdout);
        return 0;
    }
    if (arguments.value(1) == QLatin1String("--version")) {
        std::printf("Tallicor Personal Finance %s\n", TALLICOR_VERSION);
        return 0;
    }
    const ConsoleCommand* command = find(arguments.value(1));
    if (!command) {
        std::fputs(qPrintable(usage()), stderr);
        // An unknown name prints the usage on standard error and exits with 2.
        return 2;
    }
    arguments.removeAt(1);  // the parser sees "tallicor ARGS...", as for the window
    return command->run(arguments);
}
