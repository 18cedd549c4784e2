#pragma once

#include "accounts/passbookstate.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>

class DatasetGrid;
class DateField;
class FieldLabel;
class Query;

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
    void cetkarExecute();       // passbook lines after a date, from a typed line
    void cetheadExecute();      // passbook cover
    void cetbarisbaruExecute(); // passbook lines after the last printed, from the next free line
    void cetkalibrasiExecute(); // the ruler that aligns the passbook printer
    void cxButton2Click();      // hides the print panel

    QLabel* RzLabel1;
    QToolBar* toolbar;
    QAction* Batal;
    QAction* RzToolButton1;
    QCheckBox* cbbukubaru; // "Buku baru": the cover starts a new passbook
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
    QLabel* lbposisi;       // where the passbook stopped
    QLineEdit* edbarisbaru; // the next free line, editable after a paper jam
    QPushButton* cxButton3; // "Cetak Baris Baru"
    QPushButton* cxButton4; // "Cetak Kalibrasi"
    QPushButton* cxButton2; // "Tutup"

    void done(int result) override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void loadAccount(); // the lookup's reads, which a failure leaves half done
    // Before a print: the account the field shows, looked up again when the field has changed
    // since; false (the lookup has said so) when there is none.
    bool accountLookedUp();
    // Shows where the passbook stopped, or nothing for no account.
    void showState(const passbook::State& state);
    void clearState();
    // Prints the rows from `start`, asks whether they came out right and only then moves the
    // state `seen` before the print to the last row printed.
    void printAndConfirm(Query& rows, int start, const passbook::State& seen);
    // Moves the state `seen` as a confirmed print asks, and shows the state then: as the server
    // has it, or, when the link lets the move through but not the reading after it, as the move
    // wrote it (a saved move never reads as a failed print). False when another workstation
    // had moved it since `seen`.
    bool moveAndShow(const QString& rekening, const passbook::State& seen, const QVariant& lastId,
                     const QVariant& lastTime, int nextLine, const QString& action,
                     const QString& details);
    // The state a confirmation could not move, moved meanwhile by another workstation.
    void tellMovedMeanwhile();

    passbook::State m_state;
};

extern TfrmKartu* frmKartu;
