/*
 * Builds the two recovery console commands. Each command parses IN and OUT, checks that IN exists
 * and OUT does not, reads the password through askPassword, and hands the work to EncryptedFile
 * with replacing refused. readLine turns terminal echo off for the prompt and restores it
 * afterwards. wipe cleanses every temporary copy of typed text before it is released. Exit codes
 * are 2 for a usage error, 1 for any other failure and 0 on success.
 */
#include "protection/RecoveryCommands.h"

#include "protection/EncryptedFile.h"
#include "shell/Win1252.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <openssl/crypto.h>

#include <cstdio>
#include <cstring>
#include <termios.h>
#include <unistd.h>

namespace {

// One line of standard input, echo off on a terminal; the line end is dropped.
bool readLine(const char* prompt, QByteArray& line)
{
    // The prompt and echo handling apply only on a terminal; piped input is read with no prompt.
    const bool terminal = ::isatty(STDIN_FILENO);
    termios saved{};
    if (terminal) {
        std::fputs(prompt, stderr);
        std::fflush(stderr);
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH also discards input typed before the prompt appeared, so stray keystrokes do
        // not become part of the password.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    line.clear();
    // gotAny separates end of input from an empty line: a bare Enter returns true with an empty
    // line, while end of input before any byte returns false.
    bool gotAny = false;
    for (int c; (c = std::fgetc(stdin)) != EOF;) {
        gotAny = true;
        if (c == '\n')
            break;
        line.append(char(c));
    }
    // A trailing carriage return from CRLF input is dropped, so input with Windows line ends gives
    // the same password.
    if (line.endsWith('\r'))
        line.chop(1);
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        // The user's Enter was not echoed, so a newline is written to keep later output on its own
        // line.
        std::fputs("\n", stderr);
    }
    return gotAny;
}

void wipe(QByteArray& bytes)
{
    // Cleansing first overwrites the bytes in place; clear alone would only release the block with
    // its contents intact.
    if (!bytes.isEmpty())
        OPENSSL_cleanse(bytes.data(), std::size_t(bytes.size()));
    bytes.clear();
}

// The password as the files use it: the Windows-1252 bytes of the typed text (a terminal sends
// UTF-8; bytes that are not UTF-8 are taken as Windows-1252 already).
bool askPassword(bool confirm, SecretBytes& password)
{
    QByteArray typed;
    if (!readLine("Password: ", typed)) {
        std::fputs("tallicor: no password on standard input\n", stderr);
        return false;
    }
    // Confirmation is asked only on a terminal, because input from a pipe cannot be typed twice
    // and is taken as given.
    if (confirm && ::isatty(STDIN_FILENO)) {
        QByteArray again;
        readLine("Confirm password: ", again);
        const bool same = again == typed;
        wipe(again);
        if (!same) {
            wipe(typed);
            std::fputs("tallicor: Passwords don't match.\n", stderr);
            return false;
        }
    }
    QString text = Win1252::decodeDeliberately(typed);
    wipe(typed);
    QString unencodable;
    password = SecretBytes::fromPassword(text, &unencodable);
    // The decoded text is overwritten with zeros once its bytes are held in the secret.
    text.fill(QChar(u'\0'));
    // When characters could not be encoded, password is empty and the command stops before any
    // file is touched.
    if (!unencodable.isEmpty()) {
        std::fprintf(stderr, "tallicor: the password holds characters the file format cannot hold: %s\n",
                     qPrintable(unencodable));
        return false;
    }
    return true;
}

int runCrypto(const QStringList& arguments, bool encrypt)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(encrypt ? QStringLiteral("Encrypts IN into the encrypted file OUT.")
                                             : QStringLiteral("Decrypts the encrypted file IN into OUT."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("IN"), QStringLiteral("the file to read"));
    parser.addPositionalArgument(QStringLiteral("OUT"), QStringLiteral("the file to create; never replaced"));
    // Usage errors exit with 2, as does a wrong count of positional arguments below.
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "tallicor: %s\n", qPrintable(parser.errorText()));
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() != 2) {
        std::fputs(qPrintable(parser.helpText()), stderr);
        return 2;
    }
    const QString& in = files[0];
    const QString& out = files[1];
    // Both names are checked before the password is asked, so the user never types it for a
    // command that cannot run.
    if (!QFileInfo::exists(in)) {
        std::fprintf(stderr, "tallicor: %s does not exist\n", qPrintable(in));
        return 1;
    }
    if (QFileInfo::exists(out)) {
        std::fprintf(stderr, "tallicor: %s exists; choose a name that is not taken\n", qPrintable(out));
        return 1;
    }
    SecretBytes password;
    if (!askPassword(encrypt, password))
        return 1;
    // Replace::Refused is passed on as well, in addition to the existence check above.
    const CryptoResult result = encrypt ? EncryptedFile::encryptFile(in, out, password, EncryptedFile::Replace::Refused)
                                        : EncryptedFile::decryptFile(in, out, password, EncryptedFile::Replace::Refused);
    if (!result.ok()) {
        QString message = result.message;
        // Result messages may join text and path with a Windows line end, and both orders of CR
        // and LF become a plain newline for the console.
        message.replace(QStringLiteral("\n\r"), QStringLiteral("\n")).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        std::fprintf(stderr, "%s\n", qPrintable(message));
        return 1;
    }
    return 0;
}

} // namespace

namespace RecoveryCommands {

ConsoleCommand decryptFile()
{
    return {QStringLiteral("decrypt-file"), QStringLiteral("decrypt-file IN OUT"),
            QStringLiteral("decrypts an encrypted database or vault file; the password is read from the terminal or "
                           "standard input"),
            [](const QStringList& arguments) { return runCrypto(arguments, false); }};
}

ConsoleCommand encryptFile()
{
    return {QStringLiteral("encrypt-file"), QStringLiteral("encrypt-file IN OUT"),
            QStringLiteral("encrypts a file in the format of the protected database; the password is read from the "
                           "terminal or standard input"),
            [](const QStringList& arguments) { return runCrypto(arguments, true); }};
}

// Registers decrypt-file and encrypt-file so the console dispatcher can find them by name.
void install()
{
    ConsoleCommands::add(decryptFile());
    ConsoleCommands::add(encryptFile());
}

} // namespace RecoveryCommands
