#pragma once

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolBar>

class RecordPanelGrid;

// Customer search: accounts of every branch by a fragment of the account number or of the
// customer's name, one record panel per hit; a hit opens the savings card.
class Tfrmcaritab : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmcaritab(QWidget* parent = nullptr);

    void BatalExecute();
    void CariExecute();
    void TutupExecute();
    void RzButton1Click(); // "Kartu TAB." of a panel

    QToolBar* toolbar;
    QAction* Batal;
    QAction* Cari;
    QAction* Tutup;
    QLineEdit* edcari;
    QRadioButton* ednama;
    QRadioButton* edrek;
    RecordPanelGrid* grid; // its dataset is the data source DS1
};

extern Tfrmcaritab* frmcaritab;
