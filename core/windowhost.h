#pragma once

class QWidget;

// Opens feature windows, each with the focus in its first field. Modal showing blocks until
// the window closes; tests install a host that shows without blocking.
class WindowHost {
  public:
    virtual ~WindowHost() = default;
    void showModal(QWidget* window);
    void showModeless(QWidget* window);

    static WindowHost& instance();
    static void install(WindowHost* host);

  protected:
    virtual void openModal(QWidget* window) = 0;
    virtual void openModeless(QWidget* window) = 0;
};
