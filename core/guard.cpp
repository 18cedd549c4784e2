#include "core/guard.h"

#include "core/dataerror.h"
#include "core/dialogs.h"

namespace core {

bool runCommand(const std::function<void()>& command) {
    try {
        command();
        return true;
    } catch (const DataError& e) {
        errorBox(e.text());
    } catch (const std::exception& e) {
        errorBox(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

} // namespace core
