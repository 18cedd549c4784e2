/*
 * A process-wide pointer selects the installed LoginContext. Until one is installed, instance()
 * returns a fallback whose getters give empty strings and whose setters and showMainWindow throw a
 * DataError.
 */
#include "core/logincontext.h"

#include "core/dataerror.h"

namespace {

// Before the windows exist nobody can log in or read a context.
class NoContext : public LoginContext {
  public:
    QString userId() const override { return {}; }
    void setUserId(const QString&) override { missing(); }
    QString branch() const override { return {}; }
    void setBranch(const QString&) override { missing(); }
    void setUserName(const QString&) override { missing(); }
    void setConsolidation(bool) override { missing(); }
    QString loginPassword() const override { return {}; }
    void showMainWindow() override { missing(); }

  private:
    [[noreturn]] static void missing() { throw DataError("Jendela utama belum dibuat"); }
};

LoginContext* installed = nullptr;

} // namespace

LoginContext& LoginContext::instance() {
    static NoContext none;
    return installed ? *installed : none;
}

void LoginContext::install(LoginContext* context) {
    // Installing nullptr sends callers back to the fallback.
    installed = context;
}
