#pragma once

#include <QAction>
#include <QKeySequence>
#include <QToolBar>
#include <functional>

// Gives a command on a toolbar its key: pressed anywhere in the window, it does what the
// button does; the button's tooltip names it, and Tab reaches the button. The same kind of
// command has the same key in every window (commandkeys below).
void setCommandKey(QToolBar* toolbar, QAction* action, const QKeySequence& key);

// Escape on `field` first takes back what is there (`pending()`: `takeBack()`), before the
// window's Tutup sees it: the first Escape clears a filter, the next one closes the window.
void escapeTakesBackFirst(QWidget* field, std::function<bool()> pending,
                          std::function<void()> takeBack);

// Gives `widget` the focus as Tab would: shown as keyboard focus even while its window is not
// yet active (a window activated later otherwise hides it until the next Tab), a line's text
// selected to be typed over.
void giveKeyboardFocus(QWidget* widget);

// Puts the focus where work starts in `window`: its first field in Tab order (the first control
// that is not a command button), else its first control. Called as a window opens.
void focusFirstField(QWidget* window);

// What a desktop user expects of keys everywhere in the program: Enter on a focused button
// presses it, as Space does. Installed once on the application.
void installDesktopKeys();

namespace commandkeys {
inline const QKeySequence reread{Qt::Key_F5}; // Refresh, and a "Batal" that reads again
inline const QKeySequence clear{Qt::Key_F8};  // a "Batal" that empties the window
inline const QKeySequence search{Qt::Key_F3}; // Cari
inline const QKeySequence print{Qt::CTRL | Qt::Key_P};
inline const QKeySequence pdf{Qt::CTRL | Qt::Key_S};
inline const QKeySequence excel{Qt::CTRL | Qt::Key_E};
inline const QKeySequence close{Qt::Key_Escape}; // Tutup
} // namespace commandkeys
