// Test entry: a real Qt application (offscreen in CI) around GoogleTest, with the embedded
// database engine configured as the program configures it.
#include "store/db/FirebirdClient.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    FirebirdClient::prepareEnvironment(QStringLiteral(TALLICOR_BIN_DIR));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
