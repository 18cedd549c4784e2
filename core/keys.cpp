#include "core/keys.h"

#include <QKeyEvent>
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
        if (!escape || !m_pending())
            return false;
        // Claimed before the shortcuts are looked at, then handled as the key itself.
        event->accept();
        if (event->type() == QEvent::ShortcutOverride)
            return true;
        m_takeBack();
        return true;
    }

  private:
    std::function<bool()> m_pending;
    std::function<void()> m_takeBack;
};

} // namespace

void escapeTakesBackFirst(QWidget* field, std::function<bool()> pending,
                          std::function<void()> takeBack) {
    field->installEventFilter(new EscapeFirst(field, std::move(pending), std::move(takeBack)));
}

void setCommandKey(QToolBar* toolbar, QAction* action, const QKeySequence& key) {
    action->setShortcut(key);
    // The tooltip it has (its caption unless it was given one), with the key.
    action->setToolTip(
        QStringLiteral("%1 (%2)").arg(action->toolTip(), key.toString(QKeySequence::NativeText)));
    if (QWidget* button = toolbar->widgetForAction(action))
        button->setFocusPolicy(Qt::TabFocus);
}
