#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class QFrame;

// The password change window: the logged-in user replaces his password in petugas. The old
// password is the one typed at login; the new one takes effect at the next login.
class Tfrmganti : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmganti(QWidget* parent = nullptr);

    void BatalExecute();   // reset; also runs when the window is shown
    void edpasswordExit(); // the focus left "Password Lama"
    void NxButton1Click(); // "OK"
    void NxButton2Click(); // "TUTUP"

    QLabel* Image1;
    QLabel* RzLabel4;
    QLabel* RzLabel5;
    QLabel* NxLabel1;
    QLineEdit* eduserid;
    QLabel* NxLabel2;
    QLineEdit* edpassword;
    QLabel* NxLabel4;
    QLineEdit* edpassbaru;
    QLabel* NxLabel3;
    QLineEdit* edrepassbaru;
    QPushButton* NxButton1;
    QPushButton* NxButton2;
    QLabel* Image2;
    QFrame* RzBorder2;
    QLabel* RzLabel2;

    bool eventFilter(QObject* watched, QEvent* event) override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    bool oldPasswordHolds();
};

extern Tfrmganti* frmganti;
