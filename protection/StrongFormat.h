#pragma once
#include "protection/EncryptedFile.h"

#include <QByteArrayView>

// The strong encrypted format, an opt-in beside the stored one (which files shared with the
// Windows program keep): a salted, slow key (PBKDF2-SHA256) and authenticated encryption
// (AES-256-GCM) per chunk, so that a wrong password, a changed byte, reordered chunks or a cut
// file are all detected.
//
// Layout: a 64-byte header ("TLCRENC2", version 1, rounds, 16-byte salt, 8-byte nonce prefix,
// chunk size, zeros), then chunks of up to the chunk size, each followed by its 16-byte tag. A
// chunk's nonce is the prefix and its 4-byte number; its additional data is the header, its
// number and whether it is the last, so the last chunk (possibly empty) marks the end.
// Readers tell the formats apart by the first eight bytes.
namespace StrongFormat {

constexpr int Rounds = 600000;
constexpr std::size_t HeaderSize = 64;

bool isStrong(QByteArrayView head);

CryptoResult encryptFile(const QString& plainPath, const QString& encryptedPath, const SecretBytes& password,
                         AtomicFile::Replace replace = AtomicFile::Replace::Allowed, int rounds = Rounds);
CryptoResult encryptToFile(const SecretBytes& plain, const QString& encryptedPath, const SecretBytes& password,
                           int rounds = Rounds);
// Decrypts a file in the strong format into plain (bytes) or a new file (written beside and
// renamed, as the stored format's routines do).
CryptoResult decryptToBytes(const QString& encryptedPath, const SecretBytes& password, SecretBytes& plain);
CryptoResult decryptFile(const QString& encryptedPath, const QString& plainPath, const SecretBytes& password,
                         AtomicFile::Replace replace = AtomicFile::Replace::Refused);

} // namespace StrongFormat
