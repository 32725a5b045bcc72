/*
 * Splits an isql-style script into engine statements with their starting lines. split walks the
 * text character by character, copying quoted text and comments whole so a terminator inside them
 * is ignored. Each terminator hands the collected text to finish, which strips leading comments,
 * switches the terminator on SET TERM, drops client commands and keeps the rest.
 */
#include "store/db/SqlScript.h"

#include <QRegularExpression>

namespace {

// The statement without its leading comments and white space, for recognising client commands.
QString withoutLeadingComments(const QString& sql)
{
    // Skips white space and whole comments repeatedly; an unclosed block comment swallows the rest
    // and leaves an empty result, e.g. "-- note\n SET TERM ^" gives "SET TERM ^".
    int i = 0;
    const int n = sql.size();
    for (;;) {
        while (i < n && sql[i].isSpace())
            ++i;
        if (i + 1 < n && sql[i] == QLatin1Char('-') && sql[i + 1] == QLatin1Char('-')) {
            while (i < n && sql[i] != QLatin1Char('\n'))
                ++i;
        } else if (i + 1 < n && sql[i] == QLatin1Char('/') && sql[i + 1] == QLatin1Char('*')) {
            const int end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    return sql.mid(i).trimmed();
}

} // namespace

std::vector<SqlScript::Statement> SqlScript::split(const QString& script)
{
    // The SET TERM statement ends with the old terminator, so "SET TERM ^ ;" arrives here as "SET
    // TERM ^" and makes "^" the terminator.
    static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression clientCommand(
        QStringLiteral("^(COMMIT(\\s+WORK)?|SET\\s+AUTODDL.*|SET\\s+SQL\\s+DIALECT.*|SET\\s+NAMES.*)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);

    std::vector<Statement> result;
    QString terminator = QStringLiteral(";");
    QString current;
    bool blank = true; // current holds only white space (kept as a flag: trimming it per character is quadratic)
    int line = 1;
    // Line of the first non-space character after the last terminator, which may be a leading
    // comment rather than the statement itself.
    int statementLine = 1;
    const int n = script.size();
    int i = 0;

    auto finish = [&] {
        const QString text = withoutLeadingComments(current);
        current.clear();
        blank = true;
        if (text.isEmpty())
            return;
        const auto term = setTerm.match(text);
        if (term.hasMatch()) {
            terminator = term.captured(1);
            return;
        }
        if (clientCommand.match(text).hasMatch())
            return;
        result.push_back({text, statementLine});
    };

    while (i < n) {
        const QChar c = script[i];
        if (blank && !c.isSpace()) {
            statementLine = line;
            blank = false;
        }
        // A doubled quote stays inside the literal; an unclosed one runs to the end of the script,
        // and newlines inside it still count.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int start = i++;
            while (i < n) {
                if (script[i] == QLatin1Char('\n'))
                    ++line;
                if (script[i] == c) {
                    if (i + 1 < n && script[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            current += QStringView(script).mid(start, i - start);
        } else if (c == QLatin1Char('-') && i + 1 < n && script[i + 1] == QLatin1Char('-')) {
            const int start = i;
            // Stops before the newline so the plain branch below counts it.
            while (i < n && script[i] != QLatin1Char('\n'))
                ++i;
            current += QStringView(script).mid(start, i - start);
        } else if (c == QLatin1Char('/') && i + 1 < n && script[i + 1] == QLatin1Char('*')) {
            const int start = i;
            const int end = script.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            const QStringView comment = QStringView(script).mid(start, i - start);
            line += static_cast<int>(comment.count(QLatin1Char('\n')));
            current += comment;
        } else if (QStringView(script).mid(i).startsWith(terminator)) {
            i += static_cast<int>(terminator.size());
            finish();
        } else {
            if (c == QLatin1Char('\n'))
                ++line;
            current += c;
            ++i;
        }
    }
    // Text after the last terminator still becomes a statement.
    finish();
    return result;
}
