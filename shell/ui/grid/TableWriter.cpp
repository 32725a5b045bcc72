/*
 * Builds the writer for an export format and gives every writer one way to save. The whole file is
 * built in memory, written through a QSaveFile and committed only when complete. This way text
 * formats need only turn a table into bytes.
 */
#include "shell/ui/grid/TableWriters.h"

#include <QSaveFile>

std::unique_ptr<TableWriter> TableWriter::forFormat(ExportFormat format)
{
    switch (format) {
    case ExportFormat::Xlsx:
        return std::make_unique<XlsxTableWriter>();
    case ExportFormat::Csv:
        return std::make_unique<CsvTableWriter>();
    case ExportFormat::Html:
        return std::make_unique<HtmlTableWriter>();
    case ExportFormat::Text:
        return std::make_unique<TextTableWriter>();
    case ExportFormat::Rtf:
        return std::make_unique<RtfTableWriter>();
    }
    // Reached only for a value outside the enum's five named formats; the caller then gets no
    // writer.
    return nullptr;
}

bool TableWriter::saveAtomically(const QByteArray& bytes, const QString& path, QString* error)
{
    QSaveFile file(path);
    // The three steps short-circuit, so a failed open skips the write and commit. A short write
    // counts as a failure too, and so does a failed commit.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QStringLiteral("The file \"%1\" could not be written: %2").arg(path, file.errorString());
        file.cancelWriting();
        return false;
    }
    return true;
}

bool EncodedTableWriter::write(const ExportTable& table, const QString& path, QString* error) const
{
    return saveAtomically(encode(table), path, error);
}
