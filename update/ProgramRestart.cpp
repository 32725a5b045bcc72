/*
 * Starts a chosen program when this process exits. RestartAfterExit registers restartNow with
 * atexit on its first call and overwrites the stored program and arguments on every call.
 * restartNow builds a null-terminated argv from them and launches it with posix_spawn, using the
 * current environment, in a new session.
 */
#include "update/ProgramRestart.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <cstdlib>
#include <spawn.h>
#include <vector>

extern char** environ;

namespace {

// Filled by RestartAfterExit, read by the exit handler.
QByteArray restartProgram;
QList<QByteArray> restartArguments;

void restartNow()
{
    // When nothing was recorded, the exit passes without starting anything.
    if (restartProgram.isEmpty())
        return;
    std::vector<char*> argv;
    // argv[0] is the program path itself, followed by the recorded arguments.
    argv.push_back(restartProgram.data());
    for (QByteArray& argument : restartArguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    posix_spawn(&pid, restartProgram.constData(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
}

} // namespace

void RestartAfterExit(const QString& program, const QStringList& arguments)
{
    // The static means atexit is called only once, however often RestartAfterExit runs.
    static const bool registered = std::atexit(restartNow) == 0;
    (void)registered;
    restartProgram = QFile::encodeName(program);
    restartArguments.clear();
    for (const QString& argument : arguments)
        restartArguments.append(argument.toLocal8Bit());
}
