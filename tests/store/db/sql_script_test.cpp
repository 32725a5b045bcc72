/*
 * Checks SqlScript::split, which turns a script into statements, each with its SQL text and the
 * line where it starts. Split drops terminators, leading comments and client-only commands. The
 * table-driven test compares only the texts, and the second test checks the start lines.
 */
#include "store/db/SqlScript.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase
{
    const char* name;
    const char* script;
    std::vector<std::string> statements;
};

// Reduces the split result to plain strings, so EXPECT_EQ can compare it with a case's vector and
// print both sides on failure.
std::vector<std::string> texts(const QString& script)
{
    std::vector<std::string> out;
    for (const auto& s : SqlScript::split(script))
        out.push_back(s.sql.toStdString());
    return out;
}

} // namespace

TEST(SqlScript, SplitsStatementsRespectingTerminatorsLiteralsAndComments)
{
    // Expected texts keep interior comments and drop the terminator. In "set term", the terminator
    // switches to ^, so the semicolon in the procedure body stays in the text until SET TERM
    // switches back.
    const std::vector<SplitCase> cases = {
        {"plain", "CREATE TABLE A (X INTEGER);\nINSERT INTO A VALUES (1);", {"CREATE TABLE A (X INTEGER)", "INSERT INTO A VALUES (1)"}},
        {"semicolon in literal", "INSERT INTO T VALUES ('a;b');", {"INSERT INTO T VALUES ('a;b')"}},
        {"doubled quote", "INSERT INTO T VALUES ('it''s;');", {"INSERT INTO T VALUES ('it''s;')"}},
        {"semicolon in comments", "-- one; two\nSELECT 1 FROM RDB$DATABASE /* x; */;", {"SELECT 1 FROM RDB$DATABASE /* x; */"}},
        {"client commands dropped", "SET AUTODDL ON;\nCOMMIT;\nCOMMIT WORK;\nSELECT 1 FROM RDB$DATABASE;", {"SELECT 1 FROM RDB$DATABASE"}},
        {"set term", "SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN EXIT; END^\nSET TERM ; ^\nSELECT 2 FROM RDB$DATABASE;",
         {"CREATE PROCEDURE P AS BEGIN EXIT; END", "SELECT 2 FROM RDB$DATABASE"}},
        {"last statement without terminator", "SELECT 3 FROM RDB$DATABASE", {"SELECT 3 FROM RDB$DATABASE"}},
        {"only comments", "-- nothing here\n/* still; nothing */\n", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(texts(QString::fromUtf8(c.script)), c.statements) << c.name;
}

TEST(SqlScript, ReportsTheFirstLineOfEachStatement)
{
    const auto statements = SqlScript::split(QStringLiteral("-- head\n\nSELECT 1\nFROM RDB$DATABASE;\n/* a\nb */\nSELECT 2 FROM RDB$DATABASE;"));
    ASSERT_EQ(statements.size(), 2u);
    EXPECT_EQ(statements[0].line, 1); // the leading comment belongs to the statement
    // The reported 5 is where the block comment starts, not the 7 of SELECT 2.
    EXPECT_EQ(statements[1].line, 5);
}
