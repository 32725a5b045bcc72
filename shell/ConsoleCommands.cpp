#include "shell/ConsoleCommands.h"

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
    for (ConsoleCommand& existing : registry())
        if (existing.name == command.name) {
            existing = std::move(command);
            return;
        }
    registry().push_back(std::move(command));
}

const ConsoleCommand* ConsoleCommands::find(const QString& name)
{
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
    QString text = QStringLiteral("Usage: tallicor [--screenshot FILE] [--section ID]\n");
    for (const ConsoleCommand& command : registry())
        text += QStringLiteral("       tallicor %1\n         %2\n").arg(command.synopsis, command.summary);
    return text;
}

bool ConsoleCommands::isCommand(int argc, char** argv)
{
    return argc > 1 && find(QString::fromLocal8Bit(argv[1])) != nullptr;
}

int ConsoleCommands::run(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tallicor"));
    QStringList arguments = QCoreApplication::arguments();
    const ConsoleCommand* command = find(arguments.value(1));
    if (!command) {
        std::fputs(qPrintable(usage()), stderr);
        return 2;
    }
    arguments.removeAt(1);  // the parser sees "tallicor ARGS...", as for the window
    return command->run(arguments);
}
