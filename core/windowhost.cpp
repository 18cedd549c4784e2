/*
 * WindowHost focuses a window's first field and then hands the window to an overridable opener.
 * The default opener runs a dialog's own loop, or a local application-modal loop for a plain
 * widget. instance() returns the installed host, or that default when none is installed.
 */
#include "core/windowhost.h"

#include "core/keys.h"

#include <QDialog>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

namespace {

class RealWindowHost : public WindowHost {
  protected:
    void openModal(QWidget* window) override {
        if (auto* dialog = qobject_cast<QDialog*>(window)) {
            dialog->exec();
            return;
        }
        // A plain widget: block like a dialog until it is hidden again.
        window->setWindowModality(Qt::ApplicationModal);
        window->show();
        // The QPointer also ends the loop if the window is deleted while shown, not only when it
        // is hidden.
        QPointer<QWidget> guard(window);
        QEventLoop loop;
        while (guard && guard->isVisible())
            loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    void openModeless(QWidget* window) override {
        window->show();
        window->raise();
        window->activateWindow();
    }
};

WindowHost* installed = nullptr;

} // namespace

void WindowHost::showModal(QWidget* window) {
    focusFirstField(window);
    openModal(window);
}

void WindowHost::showModeless(QWidget* window) {
    focusFirstField(window);
    openModeless(window);
}

WindowHost& WindowHost::instance() {
    static RealWindowHost real;
    return installed ? *installed : real;
}

void WindowHost::install(WindowHost* host) {
    installed = host;
}
