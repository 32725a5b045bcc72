/*
 * Wraps a SimpleIni document, held behind store_, with the byte handling and typed values of
 * Windows INI files. Loading decodes the bytes through Win1252, normalises line ends and hands
 * UTF-8 text to SimpleIni; toBytes does the reverse, and save writes the result through QSaveFile.
 * Every typed read and write goes through readString and writeString, so the one-line rule holds
 * for all values. Numbers and dates use locale_, set through setLocale.
 */
#include "shell/IniFile.h"
#include "shell/CrashPoints.h"

#include "shell/Win1252.h"

#include <QFile>
#include <QSaveFile>

// Only the narrow-character classes are used, so no wide-character converter is needed,
// and the template bodies are compiled here rather than taken from the shared library.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

namespace {

// A settings file is a few kilobytes; anything far beyond is not one.
constexpr qint64 kMaxFileSize = 8 * 1024 * 1024;

std::string utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

// Runs of the time-zone letter 't' (outside quoted text) with the spaces before them.
QString withoutTimeZone(const QString& format)
{
    QString out;
    bool quoted = false;
    for (QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        // A quote toggles quoting and is itself copied. Each 't' outside quotes is dropped
        // together with the spaces already written before it, so "HH:mm:ss t" becomes "HH:mm:ss".
        if (!quoted && c == u't') {
            while (out.endsWith(u' '))
                out.chop(1);
            continue;
        }
        out.append(c);
    }
    return out.trimmed();
}

QString fourDigitYear(QString dateFormat)
{
    // A format that already has "yyyy" is left alone; otherwise each "yy" is widened, so
    // "dd.MM.yy" becomes "dd.MM.yyyy".
    if (!dateFormat.contains(QLatin1String("yyyy")))
        dateFormat.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return dateFormat;
}

bool isZeroDate(const QDateTime& value)
{
    // 30 December 1899 at midnight is the zero of Delphi's TDateTime, which readDateTime treats as
    // no value.
    return value.date() == QDate(1899, 12, 30) && value.time() == QTime(0, 0);
}

} // namespace

struct IniFile::Store
{
    Store()
    {
        // Unicode mode makes SimpleIni take keys and values as UTF-8, which is what loadFromBytes
        // hands it. Multi-key off keeps one value per key, and multi-line off keeps each value on
        // one line.
        ini.SetUnicode(true);
        ini.SetMultiKey(false);
        ini.SetMultiLine(false);
        ini.SetSpaces(false); // "key=value", as Windows writes it
    }
    CSimpleIniA ini; // the case-insensitive variant
};

IniFile::IniFile() : store_(std::make_unique<Store>()) {}
IniFile::~IniFile() = default;
IniFile::IniFile(IniFile&&) noexcept = default;
IniFile& IniFile::operator=(IniFile&&) noexcept = default;

void IniFile::clear()
{
    // Replacing the store drops every section and key; locale_ is kept.
    store_ = std::make_unique<Store>();
}

bool IniFile::load(const QString& path, QString* error)
{
    // Cleared first, so a failed load leaves the object empty rather than holding earlier content.
    clear();
    QFile file(path);
    if (!file.exists())
        return true;
    if (file.size() > kMaxFileSize) {
        if (error)
            *error = QStringLiteral("The settings file %1 is too large to be a settings file.").arg(path);
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("The settings file %1 cannot be read: %2").arg(path, file.errorString());
        return false;
    }
    // The read is capped, so a file that grows after the size check is read only up to one byte
    // past the limit.
    loadFromBytes(file.read(kMaxFileSize + 1));
    return true;
}

void IniFile::loadFromBytes(const QByteArray& bytes)
{
    clear();
    // A line ends at CR LF, LF or a lone CR, so that a stray CR never ends up inside a name.
    QString content = Win1252::decodeDeliberately(bytes);
    content.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    content.replace(u'\r', u'\n');
    const std::string text = utf8(content);
    store_->ini.LoadData(text);
}

QByteArray IniFile::toBytes() const
{
    std::string text;
    // Saved without a byte-order mark. CR LF is first folded to LF and runs of blank lines are
    // collapsed; only then is every LF made CR LF, which keeps a CR LF from becoming CR CR LF.
    store_->ini.Save(text, false);
    QString content = QString::fromUtf8(text.data(), qsizetype(text.size()));
    content.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // One blank line between sections, as the file looks when written on Windows.
    while (content.contains(QLatin1String("\n\n\n")))
        content.replace(QLatin1String("\n\n\n"), QLatin1String("\n\n"));
    content.replace(u'\n', QLatin1String("\r\n"));
    // When every character fits Windows-1252, those bytes are used unless they also form valid
    // UTF-8 that differs from the text's own UTF-8. Pure ASCII, identical in both encodings, stays
    // on this path.
    if (Win1252::canEncode(content)) {
        QByteArray bytes = Win1252::encode(content).bytes;
        // Windows-1252 bytes that also read as valid UTF-8 (text such as "Ã©") would come back
        // changed; such text is written as UTF-8 instead.
        if (!Win1252::isValidUtf8(bytes) || bytes == content.toUtf8())
            return bytes;
    }
    return content.toUtf8();
}

bool IniFile::save(const QString& path, QString* error) const
{
    const QByteArray bytes = toBytes();
    QSaveFile file(path);
    // QSaveFile writes to a temporary file, and commit replaces the target only when every byte
    // was written. If the write fails, commit is never called and the old settings file stays in
    // place.
    bool saved = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    // Placed between writing and commit, so a test can kill the process while the new content
    // exists only in the temporary file.
    crashPoint("settings.written");
    if (!saved || !file.commit()) {
        if (error)
            *error = QStringLiteral("The settings file %1 cannot be written: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

QStringList IniFile::sections() const
{
    CSimpleIniA::TNamesDepend names;
    store_->ini.GetAllSections(names);
    // Sorting by load order returns names as they were loaded or added, not in SimpleIni's own
    // order.
    names.sort(CSimpleIniA::Entry::LoadOrder());
    QStringList result;
    for (const auto& entry : names)
        result.append(QString::fromUtf8(entry.pItem));
    return result;
}

QStringList IniFile::keys(const QString& section) const
{
    CSimpleIniA::TNamesDepend names;
    store_->ini.GetAllKeys(utf8(section).c_str(), names);
    names.sort(CSimpleIniA::Entry::LoadOrder());
    QStringList result;
    for (const auto& entry : names)
        result.append(QString::fromUtf8(entry.pItem));
    return result;
}

bool IniFile::hasSection(const QString& section) const
{
    return store_->ini.SectionExists(utf8(section).c_str());
}

bool IniFile::hasKey(const QString& section, const QString& key) const
{
    // A null default tells a missing key apart from one with an empty value.
    return store_->ini.GetValue(utf8(section).c_str(), utf8(key).c_str(), nullptr) != nullptr;
}

void IniFile::removeKey(const QString& section, const QString& key)
{
    // The last argument false keeps the section even when its last key is removed.
    store_->ini.Delete(utf8(section).c_str(), utf8(key).c_str(), false);
}

void IniFile::removeSection(const QString& section)
{
    // A null key removes the whole section with all its keys.
    store_->ini.Delete(utf8(section).c_str(), nullptr);
}

QString IniFile::readString(const QString& section, const QString& key, const QString& fallback) const
{
    const char* value = store_->ini.GetValue(utf8(section).c_str(), utf8(key).c_str(), nullptr);
    return value ? QString::fromUtf8(value) : fallback;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    QString oneLine = value;
    // CR LF becomes one space and each lone CR or LF one space, so "a\r\nb" is stored as "a b".
    oneLine.replace(QLatin1String("\r\n"), QLatin1String(" "));
    oneLine.replace(u'\r', u' ');
    oneLine.replace(u'\n', u' ');
    store_->ini.SetValue(utf8(section).c_str(), utf8(key).c_str(), utf8(oneLine).c_str());
}

bool IniFile::readBool(const QString& section, const QString& key, bool fallback) const
{
    // Going through readInteger, "2" or "$FF" read as true, while "yes" or "true" give the
    // fallback.
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

int IniFile::readInteger(const QString& section, const QString& key, int fallback) const
{
    const QString text = readString(section, key).trimmed();
    bool ok = false;
    // Decimal is tried first, then "$1F" and "0x1F", which both give 31. Text that fits none of
    // these, or overflows int, gives the fallback.
    int value = text.toInt(&ok, 10);
    if (!ok && text.startsWith(u'$'))
        value = text.mid(1).toInt(&ok, 16);
    if (!ok && text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toInt(&ok, 16);
    return ok ? value : fallback;
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

double IniFile::readFloat(const QString& section, const QString& key, double fallback) const
{
    const QString text = readString(section, key).trimmed();
    bool ok = false;
    // locale_'s own form is tried first and C form second, so a value written with a dot can still
    // be read under a locale that uses another decimal point.
    double value = locale_.toDouble(text, &ok);
    if (!ok)
        value = QLocale::c().toDouble(text, &ok);
    return ok ? value : fallback;
}

void IniFile::writeFloat(const QString& section, const QString& key, double value)
{
    QLocale plain = locale_;
    // Group separators are left out so the text reads back as one number. 'g' with 15 significant
    // digits keeps values such as 0.1 as "0.1".
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    writeString(section, key, plain.toString(value, 'g', 15));
}

QString IniFile::dateTimeFormat(const QLocale& locale)
{
    // A locale with "dd/MM/yy" and "HH:mm:ss t" gives "dd/MM/yyyy HH:mm:ss".
    return fourDigitYear(locale.dateFormat(QLocale::ShortFormat)) + u' '
        + withoutTimeZone(locale.timeFormat(QLocale::LongFormat));
}

QDateTime IniFile::readDateTime(const QString& section, const QString& key) const
{
    const QString text = readString(section, key).trimmed();
    if (text.isEmpty())
        return {};
    const QString date = fourDigitYear(locale_.dateFormat(QLocale::ShortFormat));
    // Formats are tried from the one writeDateTime uses, then short time, then the date alone at
    // midnight, and finally ISO text, so values written under other locale settings still read.
    QDateTime value = locale_.toDateTime(text, dateTimeFormat(locale_));
    if (!value.isValid())
        value = locale_.toDateTime(text, date + u' ' + withoutTimeZone(locale_.timeFormat(QLocale::ShortFormat)));
    if (!value.isValid()) {
        const QDate day = locale_.toDate(text, date);
        if (day.isValid())
            value = QDateTime(day, QTime(0, 0));
    }
    if (!value.isValid())
        value = QDateTime::fromString(text, Qt::ISODate);
    // The zero date counts as no value, so it reads the same as an empty entry.
    if (!value.isValid() || isZeroDate(value))
        return {};
    return value;
}

void IniFile::writeDateTime(const QString& section, const QString& key, const QDateTime& value)
{
    // An invalid value is written as an empty string, which readDateTime turns back into an
    // invalid QDateTime.
    writeString(section, key, value.isValid() ? locale_.toString(value, dateTimeFormat(locale_)) : QString());
}
