#pragma once

class QWidget;

// Opens feature windows. Modal showing blocks until the window closes; tests install a host
// that shows without blocking.
class WindowHost {
  public:
    virtual ~WindowHost() = default;
    virtual void showModal(QWidget* window) = 0;
    virtual void showModeless(QWidget* window) = 0;

    static WindowHost& instance();
    static void install(WindowHost* host);
};
