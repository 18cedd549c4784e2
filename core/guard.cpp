/*
 * Runs commands under a guard that shows their failures in an error box and refuses to start them
 * while an ExclusiveCommand lives. A failure that follows a commandSaved() call within the same
 * outermost command gets a text saying the save already happened.
 */
#include "core/guard.h"

#include "core/dataerror.h"
#include "core/dialogs.h"

#include <QApplication>

namespace core {

namespace {

int exclusiveCommands = 0;
int commandDepth = 0; // commands run inside a command are part of it
bool savedInCommand = false;

// The error box's text of a failure after the command was saved.
QString failedAfterSave(const QString& text) {
    return QStringLiteral("Perintah ini sudah tersimpan di server. Sesudahnya terjadi kesalahan, "
                          "sehingga tampilan mungkin belum menunjukkannya: %1")
        .arg(withFullStop(text));
}

} // namespace

void commandSaved() {
    savedInCommand = true;
}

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
    // Only the outermost command clears the mark, so a save inside a nested command still marks
    // the outer command's later failure.
    if (commandDepth == 0)
        savedInCommand = false;
    // Restores the depth on a normal return and on a thrown exception alike.
    struct Depth {
        Depth() { ++commandDepth; }
        ~Depth() { --commandDepth; }
    } depth;
    auto told = [](const QString& text) { return savedInCommand ? failedAfterSave(text) : text; };
    try {
        command();
        return true;
    } catch (const DataError& e) {
        errorBox(told(e.text()), e.code());
    } catch (const std::exception& e) {
        errorBox(told(QString::fromLocal8Bit(e.what())));
    }
    return false;
}

} // namespace core
