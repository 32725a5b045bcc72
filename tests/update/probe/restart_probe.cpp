// Asks for a program to be started once it has ended: restart_probe PROGRAM ARGUMENT...
#include "update/ProgramRestart.h"

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 2; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    RestartAfterExit(QString::fromLocal8Bit(argv[1]), arguments);
    return 0;
}
