#include "update/VersionNumber.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// A part counts only when it is all digits and fits: "24x", "-1" and "" are 0.
std::uint32_t partValue(const QString& text)
{
    const QString part = text.trimmed();
    if (part.isEmpty())
        return 0;
    for (const QChar c : part)
        if (c < u'0' || c > u'9')
            return 0;
    bool ok = false;
    const qulonglong value = part.toULongLong(&ok);
    return ok && value <= 0xFFFFFFFFull ? static_cast<std::uint32_t>(value) : 0;
}

} // namespace

VersionNumber::VersionNumber(const QString& text)
{
    usable_ = text.size() <= MaxLength;
    if (!usable_)
        return;
    // "3.5.24 (Build 7)", "3.5.24 (7)": the number in the closing parentheses is the build.
    static const QRegularExpression withBuild(QStringLiteral(R"(^(.*?)\s*\((?:\s*[Bb]uild\s*)?(\d+)\s*\)\s*$)"));
    QString dotted = text;
    std::uint32_t build = 0;
    bool hasBuild = false;
    if (const QRegularExpressionMatch m = withBuild.match(text); m.hasMatch()) {
        dotted = m.captured(1);
        build = partValue(m.captured(2));
        hasBuild = true;
    }
    const QStringList pieces = dotted.split(u'.');
    for (int i = 0; i < 4 && i < pieces.size(); ++i)
        parts_[static_cast<std::size_t>(i)] = partValue(pieces[i]);
    // "1.2.3.4 (Build 5)" keeps its dotted fourth part; the parentheses fill it only when empty.
    if (hasBuild && parts_[3] == 0)
        parts_[3] = build;
}

bool VersionNumber::isOlder(const QString& a, const QString& b)
{
    const VersionNumber left(a);
    const VersionNumber right(b);
    if (!left.usable() || !right.usable())
        return false;
    return left.parts() < right.parts();
}
