// Workstation files: any text loads without a crash, and a file whose settings are accepted
// names a port the client library can use, for the server and for every node given with one.
#include "core/config.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

bool usablePort(const QString& text) {
    bool ok = false;
    const int port = text.toInt(&ok);
    return ok && port >= 1 && port <= 65535;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("tabungan.ini"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char*>(data), qint64(size));
    file.close();
    Config& config = Config::instance();
    config.load(path);
    const DatabaseAlias& bpr = config.bpr;
    if (!bpr.problem().isEmpty())
        return 0;
    if (bpr.port < 1 || bpr.port > 65535 || bpr.readTimeout <= 0 || bpr.writeTimeout <= 0)
        std::abort();
    for (const QString& entry : bpr.hosts) {
        const int colon = int(entry.lastIndexOf(QLatin1Char(':')));
        if (colon >= 0 && !usablePort(entry.mid(colon + 1).trimmed()))
            std::abort();
    }
    return 0;
}
