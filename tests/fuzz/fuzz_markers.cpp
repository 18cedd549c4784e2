// The statement parser must never crash or hang, and every "?" it sends to the driver must be
// one of the markers it found.
#include "core/dataerror.h"
#include "data/sqlmarkers.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QString statement =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));
    // A bare "?" is refused by design; with none in the input, every "?" out is a marker.
    statement.replace('?', 'x');
    try {
        const MarkedSql marked = parseMarkers(statement);
        if (marked.sql.count('?') != marked.names.size())
            std::abort();
        for (const QString& name : marked.names)
            if (name.isEmpty())
                std::abort();
    } catch (const DataError&) {
        std::abort(); // nothing else may be refused
    }
    return 0;
}
