/*
 * Sets up keyboard behaviour shared by all windows. An application-wide filter makes Enter click
 * the focused push or tool button. A per-field filter lets Escape take back a pending entry before
 * any shortcut sees it. Helpers give a window its first focus and a toolbar action its key.
 */
#include "core/keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QWidget>

namespace {

class EscapeFirst : public QObject {
  public:
    EscapeFirst(QWidget* field, std::function<bool()> pending, std::function<void()> takeBack)
        : QObject(field), m_pending(std::move(pending)), m_takeBack(std::move(takeBack)) {}

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const bool escape =
            (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
        // Other events pass through, as does Escape when nothing is pending, so the window's close
        // shortcut still gets it.
        if (!escape || !m_pending())
            return false;
        // Claimed before the shortcuts are looked at, then handled as the key itself.
        event->accept();
        // For the ShortcutOverride, accepting it is all that is needed; takeBack runs on the
        // KeyPress, so it runs once per Escape.
        if (event->type() == QEvent::ShortcutOverride)
            return true;
        m_takeBack();
        return true;
    }

  private:
    std::function<bool()> m_pending;
    std::function<void()> m_takeBack;
};

// Buttons that run a command when pressed (radio and check boxes are fields).
bool isCommandButton(const QWidget* widget) {
    return qobject_cast<const QPushButton*>(widget) || qobject_cast<const QToolButton*>(widget);
}

class EnterPressesButtons : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter with Shift, Ctrl or Alt is left alone; only the keypad bit may be set, which
        // keypad Enter carries.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier))
            return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        // Line edits and other fields keep Enter for themselves, as does a button without the
        // focus.
        if (!button || !button->hasFocus() || !isCommandButton(button))
            return false;
        // A held Enter presses once: a command must not run twice by a key left down.
        if (!key->isAutoRepeat())
            button->click();
        // The auto-repeated press is still consumed, so it does not travel on to any other
        // handler.
        return true;
    }
};

} // namespace

void focusFirstField(QWidget* window) {
    QWidget* first = nullptr;
    // Walks the focus chain once round, stopping when it comes back to the window.
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        // Skips widgets of other windows and widgets that are disabled, hidden or not reachable by
        // Tab.
        if (w->window() != window || !w->isEnabled() || !w->isVisibleTo(window) ||
            !(w->focusPolicy() & Qt::TabFocus))
            continue;
        if (!isCommandButton(w)) {
            first = w;
            break;
        }
        // Only the first command button is kept, and only as a fallback; a later field still wins.
        if (!first)
            first = w;
    }
    if (first)
        giveKeyboardFocus(first);
}

void giveKeyboardFocus(QWidget* widget) {
    widget->setFocus(Qt::TabFocusReason);
    widget->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    // The line edit may be the widget's focus proxy rather than the widget itself.
    if (auto* line = qobject_cast<QLineEdit*>(widget->focusProxy() ? widget->focusProxy() : widget))
        line->selectAll();
}

void installDesktopKeys() {
    // The QPointer clears itself if the filter is destroyed with qApp, so a later call installs a
    // new one.
    static QPointer<EnterPressesButtons> installed;
    if (installed)
        return;
    installed = new EnterPressesButtons(qApp);
    qApp->installEventFilter(installed);
}

void escapeTakesBackFirst(QWidget* field, std::function<bool()> pending,
                          std::function<void()> takeBack) {
    // The filter is parented to field, so it is deleted along with the field.
    field->installEventFilter(new EscapeFirst(field, std::move(pending), std::move(takeBack)));
}

void setCommandKey(QToolBar* toolbar, QAction* action, const QKeySequence& key) {
    action->setShortcut(key);
    // The tooltip it has (its caption unless it was given one), with the key.
    action->setToolTip(
        QStringLiteral("%1 (%2)").arg(action->toolTip(), key.toString(QKeySequence::NativeText)));
    // widgetForAction gives null for an action that is not on this toolbar; the action then keeps
    // only its shortcut and tooltip.
    if (QWidget* button = toolbar->widgetForAction(action))
        button->setFocusPolicy(Qt::TabFocus);
}
