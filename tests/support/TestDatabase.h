#pragma once
#include <QString>

// The database of the tests: built once per test binary from the scripts, copied for each test.
class TestDatabase
{
public:
    static QString templatePath();
    // A copy of the template at folder/name; returns its path.
    static QString freshCopy(const QString& folder, const QString& name = QStringLiteral("Tallicor.mdb"));
};
