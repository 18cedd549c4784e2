#pragma once

#include "reports/localtable.h"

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
    // The server's login routine; false, with the user told, when it refused.
    bool serverLogin(const QString& userId, const QString& branch);
};

extern TfrmLogin* frmLogin;
