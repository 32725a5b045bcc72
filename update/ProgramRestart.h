#pragma once
#include <QString>
#include <QStringList>

// What is started when this process ends: the new program after an install. It starts only once the
// process has let go of the data folder (the new program takes it), from an exit handler, with an
// argument list (posix_spawn, no shell) in a session of its own. A later call replaces the earlier.
void RestartAfterExit(const QString& program, const QStringList& arguments);
