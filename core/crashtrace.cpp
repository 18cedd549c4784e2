#include "core/crashtrace.h"

#include "core/journal.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <string.h>
#include <syslog.h>
#include <systemd/sd-journal.h>
#include <unistd.h>

namespace crashtrace {

namespace {

// Everything the handler reads is ready before the signal: it may only write().
int traceFd = STDERR_FILENO;
char lastCommandText[512] = "";
char altStack[64 * 1024];

void put(const char* text) {
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(traceFd, text, left);
        if (n <= 0)
            return;
        text += n;
        left -= size_t(n);
    }
}

void putNumber(int value) {
    char digits[16];
    int i = sizeof digits - 1;
    digits[i] = '\0';
    do {
        digits[--i] = char('0' + value % 10);
        value /= 10;
    } while (value > 0 && i > 0);
    put(digits + i);
}

void onFatalSignal(int signal) {
    put("tabungan ");
    put(journal::version());
    put(" berhenti karena sinyal ");
    putNumber(signal);
    if (const char* name = sigabbrev_np(signal)) {
        put(" (SIG");
        put(name);
        put(")");
    }
    put("\nperintah terakhir: ");
    put(lastCommandText[0] ? lastCommandText : "-");
    put("\nbacktrace:\n");
    void* frames[64];
    backtrace_symbols_fd(frames, backtrace(frames, 64), traceFd);
    // SA_RESETHAND put the default action back: the signal now ends the program as it would
    // have without this handler.
    ::raise(signal);
}

// Short, for one line: the first named widget from the one the user touched upwards.
QString nameOf(const QWidget* widget) {
    while (widget && widget->objectName().isEmpty())
        widget = widget->parentWidget();
    return widget ? widget->objectName() : QStringLiteral("?");
}

void remember(const QString& text) {
    const QByteArray utf8 = text.toUtf8().left(sizeof lastCommandText - 1);
    std::memcpy(lastCommandText, utf8.constData(), size_t(utf8.size()));
    lastCommandText[utf8.size()] = '\0';
}

// Notes the control of each click and each Enter or Space, once per input event (an event that
// a control ignores travels on to its parents).
class CommandWatch : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool click = event->type() == QEvent::MouseButtonRelease;
        bool press = false;
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            press = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!(click || press) || !widget)
            return false;
        const auto* input = static_cast<QInputEvent*>(event);
        if (input->timestamp() == m_stamp && event->type() == m_type)
            return false;
        m_stamp = input->timestamp();
        m_type = event->type();
        auto* menu = qobject_cast<QMenu*>(widget);
        // A menu is a window of its own: it is named after the window it drops from.
        const QWidget* owner = menu && menu->parentWidget() ? menu->parentWidget() : widget;
        QString text = nameOf(owner->window()) + QLatin1Char('/');
        if (menu) {
            const QAction* action =
                click ? menu->actionAt(static_cast<QMouseEvent*>(event)->position().toPoint())
                      : menu->activeAction();
            if (!action)
                return false;
            text += action->objectName() + QStringLiteral(" \"") + action->text() + '"';
        } else {
            text += nameOf(widget);
            if (auto* button = qobject_cast<QAbstractButton*>(widget))
                text += QStringLiteral(" \"") + button->text() + '"';
        }
        remember(text);
        return false;
    }

  private:
    quint64 m_stamp = 0;
    QEvent::Type m_type = QEvent::None;
};

} // namespace

void install(QApplication& app) {
    if (journal::available()) {
        const int fd = sd_journal_stream_fd("tabungan", LOG_CRIT, 0);
        if (fd >= 0)
            traceFd = fd;
    }
    // The first backtrace() loads its library, which must not happen inside the handler.
    void* frame[1];
    backtrace(frame, 1);
    // A stack of its own, so that a stack overflow can still be reported.
    stack_t stack{};
    stack.ss_sp = altStack;
    stack.ss_size = sizeof altStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        sigaction(signal, &action, nullptr);
    app.installEventFilter(new CommandWatch(&app));
}

QString lastCommand() {
    return QString::fromUtf8(lastCommandText);
}

} // namespace crashtrace
