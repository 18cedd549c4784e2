#pragma once

#include <QString>

// The login context lives in controls of the main and login windows (user ID and branch
// labels, name pane, the "KONSOLIDASI" button, the login password field). Commands read it
// here each time they run, never from a copy; the login writes it here.
class LoginContext {
  public:
    virtual ~LoginContext() = default;
    virtual QString userId() const = 0; // as typed at login
    virtual void setUserId(const QString& userId) = 0;
    virtual QString branch() const = 0; // working branch code
    virtual void setBranch(const QString& branch) = 0;
    virtual void setUserName(const QString& name) = 0;
    virtual void setConsolidation(bool enabled) = 0;
    virtual QString loginPassword() const = 0; // as typed at login, until logout
    virtual void showMainWindow() = 0;

    static LoginContext& instance();
    static void install(LoginContext* context);
};
