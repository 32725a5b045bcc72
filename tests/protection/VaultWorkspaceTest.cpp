// The vault's folders and records while its section is shown.
#include "protection/VaultWorkspace.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// "A(A1,A2) B C": three top-level folders, two under A.
VaultFolder threeFolders()
{
    // A record outside any folder plus the tree A(A1,A2) B C, with one record in A and one in A1.
    VaultFolder vault;
    vault.records.push_back({"outside", "", "", "", "", ""});
    VaultFolder a{"A", {{"in A", "login a", "", "", "", ""}}, {VaultFolder{"A1", {{"in A1", "", "", "", "", ""}}, {}},
                                                               VaultFolder{"A2", {}, {}}}};
    vault.folders = {a, VaultFolder{"B", {}, {}}, VaultFolder{"C", {}, {}}};
    return vault;
}

// The tree as text: "A(A1,A2) B C".
QString shape(const VaultWorkspace& w, int parent = VaultWorkspace::TopLevel)
{
    // The recursive call joins siblings with spaces, and those spaces become commas inside the
    // parentheses, giving "A(A1,A2)". A folder name containing a space would also show a comma.
    QStringList parts;
    for (int id : w.children(parent)) {
        QString part = w.folder(id)->name;
        if (w.hasSubfolders(id))
            part += u'(' + shape(w, id).replace(u' ', u',') + u')';
        parts << part;
    }
    return parts.join(u' ');
}

int idOf(const VaultWorkspace& w, const QString& name, int parent = VaultWorkspace::TopLevel)
{
    // Depth-first search by name. 0 means not found, which is why the inner result is tested for
    // truth.
    for (int id : w.children(parent)) {
        if (w.folder(id)->name == name)
            return id;
        if (int inner = idOf(w, name, id))
            return inner;
    }
    return 0;
}

TEST(VaultWorkspace, LoadGivesNewNumbersButTheSameVault)
{
    VaultWorkspace first;
    first.load(threeFolders());
    VaultWorkspace second;
    second.load(threeFolders());
    EXPECT_NE(idOf(first, "A"), idOf(second, "A"));
    EXPECT_EQ(first.toDocument(), threeFolders());
    EXPECT_EQ(second.toDocument(), threeFolders());
    EXPECT_EQ(shape(first), QStringLiteral("A(A1,A2) B C"));
}

struct Move
{
    const char* name;
    // A plain function pointer, so the lambdas in the case list capture nothing and work only
    // through the workspace they are given.
    void (*act)(VaultWorkspace&);
    const char* after;
};

class VaultWorkspaceMoves : public ::testing::TestWithParam<Move>
{
};

TEST_P(VaultWorkspaceMoves, GiveTheExpectedTree)
{
    VaultWorkspace w;
    w.load(threeFolders());
    GetParam().act(w);
    EXPECT_EQ(shape(w), QString::fromLatin1(GetParam().after));
    // Records stay with their folders whatever moved.
    EXPECT_EQ(w.recordCount(idOf(w, "A1")), 1);
    EXPECT_EQ(w.recordCount(VaultWorkspace::TopLevel), 1);
}

// The bool passed to moveFolder chooses a drop on the folder itself (first child) over a drop
// beside it (before it). Moving the first subfolder up lifts it out just before its parent, and a
// copy is an empty namesake appended last.
INSTANTIATE_TEST_SUITE_P(
    Cases, VaultWorkspaceMoves,
    ::testing::Values(
        Move{"up_swaps_with_previous", [](VaultWorkspace& w) { w.moveFolderUp(idOf(w, "C")); }, "A(A1,A2) C B"},
        Move{"up_first_subfolder_goes_to_top", [](VaultWorkspace& w) { w.moveFolderUp(idOf(w, "A1")); }, "A1 A(A2) B C"},
        Move{"up_first_top_level_stays", [](VaultWorkspace& w) { w.moveFolderUp(idOf(w, "A")); }, "A(A1,A2) B C"},
        Move{"down_swaps_with_next", [](VaultWorkspace& w) { w.moveFolderDown(idOf(w, "A1")); }, "A(A2,A1) B C"},
        Move{"down_last_stays", [](VaultWorkspace& w) { w.moveFolderDown(idOf(w, "C")); }, "A(A1,A2) B C"},
        Move{"drop_on_folder_becomes_first_child",
             [](VaultWorkspace& w) { w.moveFolder(idOf(w, "C"), idOf(w, "A"), true); }, "A(C,A1,A2) B"},
        Move{"drop_beside_row_goes_before_it",
             [](VaultWorkspace& w) { w.moveFolder(idOf(w, "C"), idOf(w, "A2"), false); }, "A(A1,C,A2) B"},
        Move{"drop_on_empty_space_goes_last",
             [](VaultWorkspace& w) { w.moveFolder(idOf(w, "A1"), VaultWorkspace::TopLevel, false); }, "A(A2) B C A1"},
        Move{"never_into_itself",
             [](VaultWorkspace& w) { EXPECT_FALSE(w.moveFolder(idOf(w, "A"), idOf(w, "A1"), true)); }, "A(A1,A2) B C"},
        Move{"copy_adds_empty_namesake_last",
             [](VaultWorkspace& w) { w.copyFolder(idOf(w, "A1")); }, "A(A1,A2,A1) B C"}),
    [](const ::testing::TestParamInfo<Move>& info) { return std::string(info.param.name); });

TEST(VaultWorkspace, DeleteRefusesSubfoldersAndTakesTheRecordsAlong)
{
    VaultWorkspace w;
    w.load(threeFolders());
    // A folder that still has subfolders is refused and the tree is unchanged.
    EXPECT_FALSE(w.deleteFolder(idOf(w, "A")));
    EXPECT_EQ(shape(w), QStringLiteral("A(A1,A2) B C"));
    EXPECT_TRUE(w.deleteFolder(idOf(w, "A1")));
    EXPECT_EQ(shape(w), QStringLiteral("A(A2) B C"));
    // Deleting A1 also removed its record "in A1", leaving only "outside" and "in A".
    ASSERT_EQ(w.entries().size(), 2u);
    EXPECT_EQ(w.entries()[0].record.title, QStringLiteral("outside"));
    EXPECT_EQ(w.entries()[1].record.title, QStringLiteral("in A"));
}

TEST(VaultWorkspace, RecordsMoveBetweenFoldersAndAreFoundBySearch)
{
    VaultWorkspace w;
    w.load(threeFolders());
    const int b = idOf(w, "B");
    // The search is case-insensitive: "LOGIN A" finds the login "login a". front() is that
    // record's index, which stays valid after the move.
    const int index = w.search(QStringLiteral("LOGIN A")).front();
    w.moveRecord(index, b);
    EXPECT_EQ(w.recordCount(b), 1);
    EXPECT_EQ(w.recordCount(idOf(w, "A")), 0);
    const int added = w.addRecord(b, {"Mail", "me", "pw", "line 1\r\nline 2", "", ""});
    // Records of a folder are listed in the order they arrived: the moved one first, then the
    // added one.
    EXPECT_EQ(w.recordsOf(b), (std::vector<int>{index, added}));
    // -1 lists every record: outside, in A, in A1 and Mail make 4.
    EXPECT_EQ(w.recordsOf(-1).size(), 4u);
    EXPECT_TRUE(w.search(QStringLiteral("nothing like it")).empty());
    const VaultFolder saved = w.toDocument();
    EXPECT_EQ(saved.folders[1].records.size(), 2u);
    EXPECT_EQ(saved.folders[1].records[1].remark, QStringLiteral("line 1\r\nline 2"));
}

} // namespace
