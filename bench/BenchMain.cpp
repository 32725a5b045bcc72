// Benchmark entry: the database engine configured as the program configures it.
#include "store/db/FirebirdClient.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    FirebirdClient::prepareEnvironment(QStringLiteral(TALLICOR_BIN_DIR));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
