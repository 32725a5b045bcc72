// Builds a database file from the scripts of a folder: tallicor-mkdb <script folder> <database file>
#include "store/SchemaBuilder.h"
#include "store/db/DbError.h"
#include "store/db/FirebirdClient.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: tallicor-mkdb <script folder> <database file>\n");
        return 2;
    }
    FirebirdClient::prepareEnvironment(QCoreApplication::applicationDirPath());
    try {
        SchemaBuilder::build(args[1], args[2]);
    } catch (const DbError& e) {
        std::fprintf(stderr, "tallicor-mkdb: %s\n", qPrintable(e.text()));
        return 1;
    }
    return 0;
}
