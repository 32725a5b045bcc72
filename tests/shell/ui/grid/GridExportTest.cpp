// "Export to Excel" into the documents folder, the export dialog's rules and the text import.
#include "../framework/UiTestSupport.h"
#include "GridTestSupport.h"
#include "TempDir.h"
#include "shell/ui/grid/GridExport.h"
#include "shell/ui/grid/GridImport.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Receives what would be opened with the desktop's programs.
class OpenedFiles : public QObject
{
    Q_OBJECT
public:
    // Registers this object for the file scheme, so opening any local file through the desktop
    // calls open() instead of starting a program. The destructor unsets the scheme outright, so
    // only one instance should be alive at a time.
    OpenedFiles() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~OpenedFiles() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QStringList paths;
public slots:
    // Qt finds this slot by the name passed to setUrlHandler, so renaming it silently stops paths
    // being recorded.
    void open(const QUrl& url) { paths << url.toLocalFile(); }
};

// Points the user's home (and so the documents folder) at a temporary folder.
class TemporaryHome
{
public:
    // The old values are read before anything is overwritten. XDG_CONFIG_HOME is also pointed into
    // the temporary home, so settings under the real config folder do not reach the test.
    TemporaryHome()
        : oldHome_(qgetenv("HOME")), oldConfig_(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("HOME", dir_.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", dir_.file(QStringLiteral(".config")).toUtf8());
    }
    // An empty saved XDG_CONFIG_HOME counts as unset, so it is removed rather than set to an empty
    // string.
    ~TemporaryHome()
    {
        qputenv("HOME", oldHome_);
        if (oldConfig_.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", oldConfig_);
    }
    // Only builds the path and does not create the folder; the export tests compare their results
    // against it.
    QString documents() const { return dir_.file(QStringLiteral("Documents")); }

private:
    // Members are destroyed after the destructor body, so the variables are restored before the
    // temporary folder goes away.
    TempDir dir_;
    QByteArray oldHome_, oldConfig_;
};

std::vector<FieldDef> itemFields()
{
    return {gridField(QStringLiteral("NAME")), gridField(QStringLiteral("AMOUNT"), QMetaType::Double),
            gridField(QStringLiteral("DAY"), QMetaType::QDate)};
}

// The rows hold quotes, an apostrophe, a leading equals sign, a negative amount, a leap day, a tab
// and a newline inside one value, and two nulls. The text round trip must bring all of them back
// unchanged.
std::vector<QVariantList> itemRows()
{
    return {{QStringLiteral("Rent's \"flat\""), -750.25, QDate(2024, 1, 31)},
            {QStringLiteral("=cmd|' /C calc'!A0"), 12.0, QDate(2024, 2, 29)},
            {QStringLiteral("two\tcells?\nno"), QVariant(), QVariant()}};
}

// Matching ignores case. "file1.CSV" ends with csv, so it stays as it is. "file1.html" ends with
// "tml", so ".htm" is added.
TEST(GridExportRules, ExtensionIsAppendedUnlessTheNameEndsWithIt)
{
    const struct
    {
        const char* chosen;
        const char* extension;
        const char* expected;
    } cases[] = {
        {"file1", "csv", "file1.csv"},
        {"file1.csv", "csv", "file1.csv"},
        {"file1.CSV", "csv", "file1.CSV"},
        {"reportcsv", "csv", "reportcsv"}, // the last three characters decide, point or not
        {"file1.txt", "csv", "file1.txt.csv"},
        {"file1.HtM", "htm", "file1.HtM"},
        {"file1.html", "htm", "file1.html.htm"},
        {"book", "xlsx", "book.xlsx"},
        {"book.XLSX", "xlsx", "book.XLSX"},
        {"notes.rtf", "rtf", "notes.rtf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GridExport::withExtension(QString::fromUtf8(c.chosen), QString::fromUtf8(c.extension)),
                  QString::fromUtf8(c.expected))
            << c.chosen;
}

TEST(GridExportRules, FiltersAndTheQuestionAfterSaving)
{
    // Filter index i must give formats[i], and filters[i] must mention the same extension, so the
    // three lists stay in one order.
    const QStringList filters = GridExport::dialogFilters();
    ASSERT_EQ(filters.size(), 5);
    const ExportFormat formats[] = {ExportFormat::Xlsx, ExportFormat::Csv, ExportFormat::Html, ExportFormat::Text,
                                    ExportFormat::Rtf};
    const char* extensions[] = {"xlsx", "csv", "htm", "txt", "rtf"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(GridExport::formatOfFilter(i), formats[i]);
        EXPECT_EQ(GridExport::extensionOf(formats[i]), QString::fromUtf8(extensions[i]));
        EXPECT_TRUE(filters[i].contains(QStringLiteral("*.") + QString::fromUtf8(extensions[i])));
    }
    // Compared exactly, with a carriage return as the line break and a space before the question
    // mark.
    EXPECT_EQ(GridExport::openQuestion(QStringLiteral("/home/u/file1.csv")),
              QStringLiteral("File is saved.\rDo you want to open file \"/home/u/file1.csv\" ?"));
}

TEST(ExportGridToExcel, TwoExportsWriteFile1AndFile2InTheDocumentsFolderAndOpenThem)
{
    TemporaryHome home;
    OpenedFiles opened;
    // The counter outlives each test, so without this reset the file names would depend on which
    // tests ran before.
    GridExport::resetExportCounter();
    GridFixture f(itemFields(), itemRows());

    const QString first = ExportGridToExcel(f.grid.get());
    const QString second = ExportGridToExcel(f.grid.get());

    EXPECT_EQ(first, home.documents() + QStringLiteral("/File1.xlsx"));
    EXPECT_EQ(second, home.documents() + QStringLiteral("/File2.xlsx"));
    EXPECT_GT(QFileInfo(first).size(), 0);
    EXPECT_GT(QFileInfo(second).size(), 0);
    // Each written file is handed to the desktop handler once, in the order written.
    EXPECT_EQ(opened.paths, (QStringList{first, second}));
}

TEST(ExportGridToExcel, AGridWithoutRowsExportsNothing)
{
    TemporaryHome home;
    OpenedFiles opened;
    GridExport::resetExportCounter();
    GridFixture f(itemFields(), {});
    EXPECT_TRUE(ExportGridToExcel(f.grid.get()).isEmpty());
    // The counter advances only for a file that was actually written.
    EXPECT_EQ(GridExport::exportCounter(), 0);
    EXPECT_TRUE(opened.paths.isEmpty());
}

TEST(GridTextImport, ExportedTextImportsBackIntoAnEmptyGrid)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("rows.txt"));
    GridFixture source(itemFields(), itemRows());
    QString error;
    ASSERT_TRUE(GridExport::exportGrid(*source.grid, false, ExportFormat::Text, path, &error)) << error.toStdString();

    GridFixture target(itemFields(), {});
    // The import returns the number of rows added. Here that is all three, even though the third
    // name carries its own tab and newline.
    EXPECT_EQ(GridImport::importTextFile(*target.grid, path, &error), 3) << error.toStdString();
    ASSERT_EQ(target.table->rowCount(), 3);
    for (int row = 0; row < 3; ++row)
        for (const QString& field : {QStringLiteral("NAME"), QStringLiteral("AMOUNT"), QStringLiteral("DAY")})
            EXPECT_EQ(target.value(row, field), source.value(row, field)) << row << field.toStdString();
    // Each imported row is posted on its own, three posts in all, and BulkOperation must be off
    // again afterwards.
    EXPECT_EQ(target.posts, 3);
    EXPECT_FALSE(ProcessState::instance().BulkOperation);
}

TEST(GridTextImport, ABadValueAddsNothingAndNamesItsLine)
{
    GridFixture target(itemFields(), {{QStringLiteral("kept"), 1.0, QVariant()}});
    QString error;
    const QByteArray text = "a\t1\t2024-01-01\r\nb\t2\t2024-01-02\r\nc\tlots\t2024-01-03\r\n";
    // The third line's AMOUNT "lots" is not a number, so -1 comes back. The two good lines before
    // it are not added either, and the grid keeps only its one row.
    EXPECT_EQ(GridImport::importText(*target.grid, text, &error), -1);
    EXPECT_TRUE(error.startsWith(QStringLiteral("Line 3:"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("lots")));
    EXPECT_EQ(target.table->rowCount(), 1);

    // Five values for three fields is refused as well, and again the grid is left untouched.
    EXPECT_EQ(GridImport::importText(*target.grid, "a\t1\t2\t3\t4\n", &error), -1);
    EXPECT_TRUE(error.contains(QStringLiteral("Line 1"))) << error.toStdString();
    EXPECT_EQ(target.table->rowCount(), 1);
}

TEST(GridTextImport, WindowsTextIsReadAsWindows1252)
{
    GridFixture target(itemFields(), {});
    QString error;
    // In Windows-1252, 0xE9 is é and 0x80 is €. As UTF-8 these bytes are not valid, so the
    // expected name shows which decoding was used.
    EXPECT_EQ(GridImport::importText(*target.grid, QByteArray("Caf\xe9 \x80\t5\t\r\n"), &error), 1) << error.toStdString();
    EXPECT_EQ(target.value(0, QStringLiteral("NAME")).toString(), QStringLiteral("Café €"));
}

} // namespace

#include "GridExportTest.moc"
