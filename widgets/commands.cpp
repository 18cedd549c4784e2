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

QAction* addCommand(QToolBar* toolbar, const QString& name, const QString& caption, int icon,
                    std::function<void()> handler) {
    QAction* action = toolbar->addAction(artwork::icon(icon), caption);
    action->setObjectName(name);
    if (handler)
        QObject::connect(action, &QAction::triggered, toolbar, core::guarded(std::move(handler)));
    else
        action->setEnabled(false); // a command without a handler shows disabled
    return action;
}
