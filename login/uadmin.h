#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>

// The branch override window: edits the working branch code of the login context. The text is
// applied, unchanged and untested, whenever the window closes; nothing is stored, so the next
// login reads the workstation's branch again.
class Tfrmadmin : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmadmin(QWidget* parent = nullptr);

    void FormShow();  // branch code into the field
    void FormClose(); // the field into the branch code
    void reject() override;

    QLabel* Label1;
    QLineEdit* RzEdit1;

  protected:
    void showEvent(QShowEvent* event) override;
};

extern Tfrmadmin* frmadmin;
