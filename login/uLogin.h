#pragma once

#include "reports/localtable.h"

#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

class SlidingNotification;
class QFrame;

// The login window: the first window created, the application's main window, open underneath
// the desk for the whole run. Checks a staff user against petugas, admits the savings
// department only, reads the workstation's branch from info.db and fills the login context.
class TfrmLogin : public QWidget {
    Q_OBJECT
  public:
    explicit TfrmLogin(QWidget* parent = nullptr);

    void FormShow();
    void NxButton1Click(); // "OK": the login procedure
    void NxButton2Click(); // "Keluar"

    // Writes a trail row of the logged-in user's access (logout, password, branch): only when
    // the trail table was there at login, whose message told the bank otherwise.
    void recordAccess(const QString& action, const QString& object, const QString& details);

    QLabel* Image1;
    QLabel* RzLabel4;
    QLabel* RzLabel5;
    QLabel* NxLabel1;
    QLineEdit* eduserid;
    QLabel* NxLabel2;
    QLineEdit* edpassword;
    QPushButton* NxButton1;
    QPushButton* NxButton2;
    QLabel* Image2;
    QFrame* RzBorder2;
    QLabel* RzLabel2;
    QLabel* RzLabel3;
    SlidingNotification* na1;
    QLabel* NxLabel4;
    QLabel* Image3;
    QLabel* RzLabel1;
    LocalTable tbinfo;

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void buildNotification();
    // The trail row of a refused login, for the ID as typed: no branch is working yet.
    void recordRefusal(const QString& userId, const QString& reason, const QString& details = {});
    // The end of the ID's lockout; none without the trail to count from.
    QDateTime lockedUntil(const QString& userId) const;
    // Tells the user until when the ID is locked.
    void sayLocked(const QDateTime& until);

    bool m_trail = false; // the trail table was there at the last attempt
};

extern TfrmLogin* frmLogin;
