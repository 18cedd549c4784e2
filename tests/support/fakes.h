/*
 * Test doubles for the program's dialogs, window host, clock and login context. Each registers
 * itself through its service's install() when constructed and installs nullptr when destroyed. It
 * therefore serves the program only during its own lifetime. Tests read and change their public
 * members directly: recorded boxes and windows, scripted answers, the fixed time and the login
 * values.
 */
#pragma once

#include "core/clock.h"
#include "core/dialogs.h"
#include "core/logincontext.h"
#include "core/windowhost.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

// Records every box instead of showing it; confirmations take scripted answers (Yes when
// none is left).
class RecordingDialogs : public Dialogs {
  public:
    struct Shown {
        QString kind; // "message", "confirm" or "error"
        QString text;
    };
    RecordingDialogs() { Dialogs::install(this); }
    ~RecordingDialogs() override { Dialogs::install(nullptr); }

    void message(const QString& text) override { shown << Shown{"message", text}; }
    // The question is recorded before onConfirm runs, and the answer is taken after it.
    bool confirm(const QString& text) override {
        shown << Shown{"confirm", text};
        if (onConfirm)
            onConfirm();
        // Answers are consumed in order. For example, answers {false} gives No to the first
        // question and Yes to every later one.
        return answers.isEmpty() ? true : answers.takeFirst();
    }
    void error(const QString& text) override { shown << Shown{"error", text}; }

    QStringList texts(const QString& kind) const;
    QStringList errors() const { return texts("error"); }
    QStringList messages() const { return texts("message"); }
    void clear() { shown.clear(); }

    QList<Shown> shown;
    QList<bool> answers;
    // Runs at every question while it is open (another workstation acting meanwhile).
    std::function<void()> onConfirm;
};

// Shows windows without blocking and remembers which were opened how.
class RecordingHost : public WindowHost {
  public:
    RecordingHost() { WindowHost::install(this); }
    ~RecordingHost() override { WindowHost::install(nullptr); }
    // Windows are listed in opening order. They are only recorded here and never deleted.
    QList<QWidget*> modal;
    QList<QWidget*> modeless;

  protected:
    void openModal(QWidget* window) override {
        modal << window;
        // show() returns at once, so a test can go on while a modal window is open.
        window->show();
    }
    void openModeless(QWidget* window) override {
        modeless << window;
        window->show();
    }
};

class FixedClock : public Clock {
  public:
    explicit FixedClock(const QDateTime& at) : at(at) { Clock::install(this); }
    ~FixedClock() override { Clock::install(nullptr); }
    // Returns `at` unchanged; a test can move time by assigning `at`.
    QDateTime now() const override { return at; }
    QDateTime at;
};

// The login context held in plain members instead of the windows' controls.
class FakeLoginContext : public LoginContext {
  public:
    explicit FakeLoginContext(const QString& userId = {}, const QString& branch = {})
        : user(userId), cabang(branch) {
        LoginContext::install(this);
    }
    ~FakeLoginContext() override { LoginContext::install(nullptr); }
    QString userId() const override { return user; }
    void setUserId(const QString& value) override { user = value; }
    QString branch() const override { return cabang; }
    void setBranch(const QString& value) override { cabang = value; }
    void setUserName(const QString& value) override { name = value; }
    void setConsolidation(bool enabled) override { consolidation = enabled; }
    QString loginPassword() const override { return password; }
    // Does nothing, so a login through the context opens no window.
    void showMainWindow() override {}
    QString user;
    QString cabang;
    QString name;
    QString password;
    bool consolidation = false;
};
