#pragma once

#include <QAction>
#include <QToolBar>
#include <functional>

// The toolbar of a window's commands ("ToolBar1"): each caption under its small icon.
QToolBar* addCommandBar(QWidget* window);

// A window command ("Batal", "Tutup", "Cetak", ...) on a toolbar, with an icon of
// cxImageList2 and its handler run through the command guard.
QAction* addCommand(QToolBar* toolbar, const QString& name, const QString& caption, int icon,
                    std::function<void()> handler);
