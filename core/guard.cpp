#include "core/guard.h"

#include "core/dataerror.h"
#include "core/dialogs.h"

#include <QApplication>

namespace core {

namespace {
int exclusiveCommands = 0;
} // namespace

ExclusiveCommand::ExclusiveCommand() {
    ++exclusiveCommands;
}

ExclusiveCommand::~ExclusiveCommand() {
    --exclusiveCommands;
}

bool ExclusiveCommand::running() {
    return exclusiveCommands > 0;
}

bool runCommand(const std::function<void()>& command) {
    if (ExclusiveCommand::running()) {
        QApplication::beep();
        return false;
    }
    try {
        command();
        return true;
    } catch (const DataError& e) {
        errorBox(e.text(), e.code());
    } catch (const std::exception& e) {
        errorBox(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

} // namespace core
