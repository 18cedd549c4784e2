/*
 * Base of the analysis windows. The constructor picks the frame, centres a 1000 by 640 window on
 * the primary screen, then asks for it maximized. It gives the window an empty vertical layout
 * without margins, which addGrid or a subclass fills. A program-driven show runs the subclass's
 * FormShow, and every done, whatever its result, runs FormClose first.
 */
#include "analysis/analysiswindow.h"

#include "core/guard.h"
#include "widgets/commands.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShowEvent>
#include <QToolBar>
#include <QVBoxLayout>

AnalysisWindow::AnalysisWindow(const QString& name, const QString& caption, bool sizeable)
    : QDialog(nullptr, sizeable ? Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                      Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint
                                : Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                      Qt::WindowCloseButtonHint) {
    setObjectName(name);
    setWindowTitle(caption);
    resize(1000, 640);
    // The centred geometry is where the window sits when it is no longer maximized; with no
    // primary screen it keeps its default position.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    setWindowState(Qt::WindowMaximized);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void AnalysisWindow::addGrid(QWidget* grid, QAction* saveToExcel) {
    auto* toolbar = new QToolBar(this);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The toolbar holds only the grid's own save action.
    addExcelCommand(toolbar, saveToExcel);
    layout()->addWidget(toolbar);
    layout()->addWidget(grid);
}

void AnalysisWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        core::runCommand([this] { FormShow(); });
}

void AnalysisWindow::done(int result) {
    // FormClose runs before QDialog::done, and the result is passed on unchanged.
    core::runCommand([this] { FormClose(); });
    QDialog::done(result);
}
