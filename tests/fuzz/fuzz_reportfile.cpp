// Report files: any text is read or refused with a DataError, never a crash; what is read has
// bounded column widths, whose sum the layout takes in an int, and a group prefix of at least
// one character when it has one.
#include "core/dataerror.h"
#include "reports/reportfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("fuzz.rpt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    try {
        const ReportFile report = ReportFile::read(path);
        if (report.columns.isEmpty() || report.columns.size() > ReportFile::maxColumns)
            std::abort();
        int share = 0; // as the layout adds them up
        for (const ReportColumn& column : report.columns) {
            if (column.width < 1 || column.width > ReportColumn::maxWidth)
                std::abort();
            share += column.width;
        }
        if (report.groupPrefix < 0 || (report.groupPrefix > 0 && report.groupField.isEmpty()))
            std::abort();
        (void)report.fields();
    } catch (const DataError& e) {
        if (!e.text().startsWith(path))
            std::abort(); // every refusal names the file
    }
    return 0;
}
