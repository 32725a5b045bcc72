#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <vector>

// One login record of the password vault.
struct VaultRecord
{
    QString title; // required
    QString login;
    QString password;
    QString remark; // may hold line breaks
    QString custom1;
    QString custom2;
    bool operator==(const VaultRecord&) const = default;
};

// A folder of the vault; the vault itself is the nameless top folder whose records are outside
// every folder.
struct VaultFolder
{
    QString name;
    std::vector<VaultRecord> records;
    std::vector<VaultFolder> folders;
    bool operator==(const VaultFolder&) const = default;
    bool isEmpty() const { return records.empty() && folders.empty(); }
};

// The vault's XML text, as the Windows program reads and writes it: a `root` element holding
// first the top-level `password` elements, then one `group` (attribute `title`) per folder, each
// holding its own `password` elements before its subfolders. A `password` carries `title`,
// `login`, `password`, `remark`, `custom1`, `custom2` in this order, each but `title` only when
// not empty. Names are written in that case and compared without regard to case when read;
// other elements are skipped.
namespace VaultXml {

// UTF-8 with a declaration; line breaks inside values are written as character references so
// that they survive attribute normalisation.
QByteArray write(const VaultFolder& vault);

enum class ReadStatus { Ok, Malformed, Refused };
struct ReadResult
{
    ReadStatus status = ReadStatus::Ok;
    QString error;
    bool ok() const { return status == ReadStatus::Ok; }
};
// Reads UTF-8 text (with or without a declaration), or Windows-1252 text when the bytes are not
// UTF-8. Refuses document type declarations: no entity is ever defined or resolved.
ReadResult read(QByteArrayView text, VaultFolder& vault);

// A text that does not read: the text up to and including the first "</root>", or empty when
// there is none (the vault cannot be repaired).
QByteArray repaired(QByteArrayView text);

// The empty vault.
QByteArray emptyDocument();

} // namespace VaultXml
