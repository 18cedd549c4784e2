/*
 * Builds a window's command toolbar and puts actions on it, each with an icon from artwork::icon,
 * its key set through setCommandKey, and its handler wrapped by core::guarded.
 */
#include "widgets/commands.h"

#include "core/guard.h"
#include "widgets/artwork.h"

QToolBar* addCommandBar(QWidget* window) {
    auto* toolbar = new QToolBar(window);
    toolbar->setObjectName("ToolBar1");
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar->setIconSize(QSize(16, 16));
    return toolbar;
}

void addExcelCommand(QToolBar* toolbar, QAction* saveToExcel, QAction* before) {
    // With a null `before`, insertAction appends, so the Excel action lands last by default.
    toolbar->insertAction(before, saveToExcel);
    setCommandKey(toolbar, saveToExcel, commandkeys::excel);
}

QAction* addCommand(QToolBar* toolbar, const QString& name, const QString& caption, int icon,
                    const QKeySequence& key, std::function<void()> handler) {
    QAction* action = toolbar->addAction(artwork::icon(icon), caption);
    action->setObjectName(name);
    setCommandKey(toolbar, action, key);
    if (handler)
        QObject::connect(action, &QAction::triggered, toolbar, core::guarded(std::move(handler)));
    else
        action->setEnabled(false); // a command without a handler shows disabled
    return action;
}
