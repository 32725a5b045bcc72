/*
 * Checks that persisting a client identifier into an ini file replaces an existing identifier,
 * keeps the keys of other sections, and creates the file when it is missing.
 */
#include "QtPrinters.h"
#include "TempDir.h"
#include "shell/IniFile.h"
#include "sync/ClientIdentity.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(ClientIdentity, ANewIdentifierIsWrittenAtOnceAndOtherKeysStay)
{
    TempDir dir;
    const QString file = dir.file(QStringLiteral("Tallicor.ini"));
    {
        QFile ini(file);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // CRLF line ends and an existing GUID, so the test covers replacing a value in a file that
        // was not written by IniFile.
        ini.write("[General]\r\nShow Balance=0\r\n[Synchronization]\r\nApplication GUID=12345678\r\n");
    }
    const QString guid = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    ASSERT_TRUE(ClientIdentity::persist(file, guid));
    IniFile ini;
    ASSERT_TRUE(ini.load(file));
    EXPECT_EQ(ini.readString(QStringLiteral("Synchronization"), QStringLiteral("Application GUID")), guid);
    EXPECT_EQ(ini.readString(QStringLiteral("General"), QStringLiteral("Show Balance")), QStringLiteral("0"));

    // A missing file gets just the identifier.
    const QString fresh = dir.file(QStringLiteral("new.ini"));
    // The same IniFile object reloads the second file.
    ASSERT_TRUE(ClientIdentity::persist(fresh, guid));
    ASSERT_TRUE(ini.load(fresh));
    EXPECT_EQ(ini.readString(QStringLiteral("Synchronization"), QStringLiteral("Application GUID")), guid);
}

} // namespace
