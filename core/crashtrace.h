#pragma once

#include <QString>

class QApplication;

// When the program dies of a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT), it first
// writes its version, the last command the user gave and a backtrace where the other lines go
// (journal or standard error), then dies of the same signal, so that a core dump is still
// taken (systemd-coredump, where installed, keeps it with a full backtrace).
namespace crashtrace {

// Installs the handlers and starts watching which command the user gives.
void install(QApplication& app);

// The last command: the window, the control (and a button's or menu item's caption) that the
// user last clicked or pressed Enter or Space on; empty before the first.
QString lastCommand();

} // namespace crashtrace
