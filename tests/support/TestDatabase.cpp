#include "TestDatabase.h"

#include "store/SchemaBuilder.h"
#include "store/db/DbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

QString TestDatabase::templatePath()
{
    // Every test runs in its own process, so the template is the database the build made from
    // the scripts (bin/Tallicor.mdb); a test binary built without it makes its own once.
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString shipped = QStringLiteral(TALLICOR_BIN_DIR "/Tallicor.mdb");
        if (QFileInfo::exists(shipped))
            return shipped;
        const QString target = folder.filePath(QStringLiteral("template.mdb"));
        try {
            SchemaBuilder::build(SchemaBuilder::sourceScriptFolder(), target);
        } catch (const DbError& e) {
            ADD_FAILURE() << "Building the template database failed: " << e.text().toStdString();
        }
        return target;
    }();
    return path;
}

QString TestDatabase::freshCopy(const QString& folder, const QString& name)
{
    const QString target = QDir(folder).filePath(name);
    QFile::remove(target);
    if (!QFile::copy(templatePath(), target))
        ADD_FAILURE() << "Cannot copy the template database to " << target.toStdString();
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return target;
}
