#pragma once
#include <QString>

// The program version as the splash window and the about box show it.
struct VersionText
{
    // Three numbers, with the build number in parentheses when it is not 0.
    static QString plain();
    static QString withPrefix() { return QStringLiteral("Version ") + plain(); }
};
