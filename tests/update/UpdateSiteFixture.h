#pragma once
#include "ReleaseSigner.h"
#include "TempDir.h"
#include "UpdateSite.h"
#include "update/UpdateConfig.h"

#include <QByteArray>
#include <QMap>
#include <QStringList>
#include <QString>
#include <gtest/gtest.h>

// The reference update site on a loopback port with a release key, and a copied program folder
// (the old version's stand-in program and a data folder) that an install may replace.
class UpdateSiteFixture : public ::testing::Test
{
public:
    static constexpr char NewVersion[] = "9.9.9 (Build 3)";
    static constexpr char ProgramVersion[] = "1.0.0";

    // An installation that trusts the site and the key.
    UpdateConfig config() const;
    // Publishes the version file, and the archive, package and script with their signed manifests.
    void publishRelease(const QString& version = QString::fromLatin1(NewVersion));
    // The release archive: the new stand-in program and a help page.
    static QByteArray releaseArchive();
    static QByteArray readFile(const QString& path);
    // Every file under the program folder with its contents, to show that nothing changed.
    QMap<QString, QByteArray> programFolderContents() const;
    QStringList downloadFolderFiles() const;
    // Runs the program of the program folder and returns what it prints.
    std::string runProgram() const;

    static const QByteArray Script;
    static const QByteArray Package;

protected:
    void SetUp() override;

    ReleaseSigner signer;
    UpdateSite site;
    TempDir dir;
    QString programFolder; // ends with "/"
    QString downloadFolder;
};
