#pragma once

#include <QAction>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>

class DatasetGrid;
class DateField;
class FieldLabel;

// The savings card: one account with its customer, block status, balance and every
// transaction, and the passbook prints of that account. Any account of any branch opens.
class TfrmKartu : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmKartu(QWidget* parent = nullptr);

    void FormShow();
    void FormClose();
    void edrekeningExit();     // the account lookup
    void BatalExecute();       // reset
    void RzToolButton1Click(); // "Cetak Kulit"
    void RzToolButton4Click(); // "CETAK": shows the print panel
    void TutupExecute();
    void cetkarExecute();  // passbook lines
    void cetheadExecute(); // passbook cover
    void cxButton2Click(); // hides the print panel

    QLabel* RzLabel1;
    QToolBar* toolbar;
    QAction* Batal;
    QAction* RzToolButton1;
    QAction* RzToolButton4;
    QAction* Tutup;
    QLineEdit* edrekening;
    QLineEdit* edsaldo;
    FieldLabel* dbcabang;
    FieldLabel* dbnama;
    FieldLabel* dbalamat;
    FieldLabel* dbNoPengenal;
    FieldLabel* dbnamaibu;
    FieldLabel* dbblokir;
    FieldLabel* dbalasan;
    FieldLabel* dbbatasblokir;
    DatasetGrid* gridkartu;
    QGroupBox* gbcet;
    DateField* edtanggal;
    QLineEdit* edbaris;
    QPushButton* cxButton1; // "Cetak Kartu"
    QPushButton* cxButton2; // "Tutup"

    void done(int result) override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    // Before a print: the account the field shows, looked up again when the field has changed
    // since; false (the lookup has said so) when there is none.
    bool accountLookedUp();
};

extern TfrmKartu* frmKartu;
