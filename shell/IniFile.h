#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <memory>

// A settings file with the semantics of a Windows INI file: section and key names match
// without regard to case, keys may hold spaces and "&&", and every section and key read
// is kept and written back, known to this program or not.
//
// Files written on Windows are read as they are (CRLF, Windows-1252 text; UTF-8 when the
// bytes are valid UTF-8). Writing produces CRLF lines in Windows-1252 whenever every
// character fits, so that older copies of the program can still read the file, and
// UTF-8 otherwise. The file is replaced atomically.
class IniFile
{
public:
    IniFile();
    ~IniFile();
    IniFile(IniFile&&) noexcept;
    IniFile& operator=(IniFile&&) noexcept;
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // A missing file loads as an empty one and returns true; an unreadable or oversized
    // file returns false with a message and leaves this object empty.
    bool load(const QString& path, QString* error = nullptr);
    void loadFromBytes(const QByteArray& bytes);
    bool save(const QString& path, QString* error = nullptr) const;
    QByteArray toBytes() const;
    void clear();

    // Numbers and dates are written and read in this locale's format (the system's by default).
    void setLocale(const QLocale& locale) { locale_ = locale; }
    const QLocale& locale() const { return locale_; }

    QStringList sections() const;
    QStringList keys(const QString& section) const;
    bool hasSection(const QString& section) const;
    bool hasKey(const QString& section, const QString& key) const;
    void removeKey(const QString& section, const QString& key);
    void removeSection(const QString& section);

    // A present key with an empty value reads as empty; only a missing key gives the default.
    QString readString(const QString& section, const QString& key, const QString& fallback = {}) const;
    // An INI value is one line: line breaks are written as spaces.
    void writeString(const QString& section, const QString& key, const QString& value);

    // "1"/"0"; any non-zero integer reads as true; missing or unreadable gives the default.
    bool readBool(const QString& section, const QString& key, bool fallback) const;
    void writeBool(const QString& section, const QString& key, bool value);

    // Decimal text (a "$" or "0x" hexadecimal value is read too); unreadable gives the default.
    int readInteger(const QString& section, const QString& key, int fallback) const;
    void writeInteger(const QString& section, const QString& key, int value);

    double readFloat(const QString& section, const QString& key, double fallback) const;
    void writeFloat(const QString& section, const QString& key, double value);

    // A value that cannot be read as a date gives an invalid QDateTime (the zero date);
    // an invalid QDateTime is written as an empty value.
    QDateTime readDateTime(const QString& section, const QString& key) const;
    void writeDateTime(const QString& section, const QString& key, const QDateTime& value);

    // The locale format used for DateTime values, always with a four-digit year.
    static QString dateTimeFormat(const QLocale& locale);

private:
    struct Store;
    std::unique_ptr<Store> store_;
    QLocale locale_ = QLocale::system();
};
