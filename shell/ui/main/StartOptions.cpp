/*
 * Parses the command line into StartOptions with QCommandLineParser, which knows the three
 * options. After a successful parse each option is checked in turn, so the first failing check
 * supplies the message and the result is nullopt.
 */
#include "shell/ui/main/StartOptions.h"

#include "shell/ui/main/SectionCatalog.h"

#include <QCommandLineParser>

std::optional<StartOptions> StartOptions::parse(const QStringList& arguments, QString* error)
{
    QCommandLineParser parser;
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Save a picture of the main window to FILE and close."),
                                        QStringLiteral("FILE"));
    const QCommandLineOption section(QStringLiteral("section"), QStringLiteral("Start at the section with this id."),
                                     QStringLiteral("ID"));
    // For tests that start the real program: edits from a file, then the normal close.
    QCommandLineOption unattended(QStringLiteral("unattended"), QStringLiteral("Run the session FILE and close."),
                                  QStringLiteral("FILE"));
    // The session option is accepted but left out of the generated help text.
    unattended.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(screenshot);
    parser.addOption(section);
    parser.addOption(unattended);
    // Every failure goes through here: the message reaches the caller only when error is non-null,
    // and the return is always nullopt.
    const auto fail = [error](const QString& text) -> std::optional<StartOptions> {
        if (error)
            *error = text;
        return std::nullopt;
    };
    if (!parser.parse(arguments))
        return fail(parser.errorText());
    // Any word that is not an option is refused, and only the first such word is reported.
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().first()));

    StartOptions options;
    options.screenshotFile = parser.value(screenshot);
    // An option given with an empty value, such as "--screenshot=", is refused; an absent option
    // leaves the field empty.
    if (parser.isSet(screenshot) && options.screenshotFile.isEmpty())
        return fail(QStringLiteral("--screenshot needs a file name."));
    options.sessionFile = parser.value(unattended);
    if (parser.isSet(unattended) && options.sessionFile.isEmpty())
        return fail(QStringLiteral("--unattended needs a file name."));
    // Without --section the field stays 0. "12x" fails toInt and an unknown number fails exists();
    // both report the raw text.
    if (parser.isSet(section)) {
        bool ok = false;
        options.section = parser.value(section).toInt(&ok);
        if (!ok || !SectionCatalog::exists(options.section))
            return fail(QStringLiteral("Unknown section id: %1").arg(parser.value(section)));
    }
    return options;
}
