// An update's folder swap in a process of its own, so that a test can kill it at a crash point:
//   reliability_swap_child PROGRAM_FOLDER NEW_FOLDER
#include "update/ProgramSwap.h"

#include <QString>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PROGRAM_FOLDER NEW_FOLDER\n", argv[0]);
        return 2;
    }
    QString reason;
    if (!ProgramSwap::replace(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]), &reason)) {
        std::fprintf(stderr, "%s\n", qPrintable(reason));
        return 1;
    }
    return 0;
}
