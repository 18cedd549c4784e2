#pragma once

#include "core/keys.h"

#include <QAction>
#include <QToolBar>
#include <functional>

// The toolbar of a window's commands ("ToolBar1"): each caption under its small icon.
QToolBar* addCommandBar(QWidget* window);

// A window command ("Batal", "Tutup", "Cetak", ...) on a toolbar, with an icon of
// cxImageList2, its key (see setCommandKey) and its handler run through the command guard.
QAction* addCommand(QToolBar* toolbar, const QString& name, const QString& caption, int icon,
                    const QKeySequence& key, std::function<void()> handler);

// A grid's "Simpan ke Excel" on a toolbar, before `before` (else last), with its key.
void addExcelCommand(QToolBar* toolbar, QAction* saveToExcel, QAction* before = nullptr);
