/*
 * Savings card window: looks up an account by its number, shows its header fields, statement and
 * balance, and prints on the passbook printer its cover, its transaction lines or a calibration
 * page. Leaving the account field loads the account through qcaritab and qkartutab and reads the
 * passbook state into m_state; a failure halfway clears the window back to no account. Line prints
 * read the state again and print through passbook::printLines. Only after the teller confirms the
 * card came out right do they move the state on the server, from the state seen before printing,
 * so a move by another workstation meanwhile is reported rather than overwritten. The print panel
 * gbcet stays hidden until CETAK shows it.
 */
#include "accounts/ukartutab.h"

#include "accounts/passbook.h"
#include "accounts/passbookstate.h"
#include "core/clock.h"
#include "core/dataerror.h"
#include "core/dialogs.h"
#include "core/formats.h"
#include "core/guard.h"
#include "core/keys.h"
#include "core/logincontext.h"
#include "data/audit.h"
#include "data/uDm.h"
#include "widgets/commands.h"
#include "widgets/datasetmodel.h"
#include "widgets/datefield.h"
#include "widgets/fieldlabel.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QShortcut>
#include <QValidator>

TfrmKartu* frmKartu = nullptr;

namespace {

// The account-number entry: letters turn into capitals as they are typed, Enter moves on like
// Tab, and leaving for another control of the window runs `left` (after the field has
// finished its own focus-out, which would otherwise drop a selection the handler makes).
class AccountNumberEdit : public QLineEdit {
  public:
    // The validator is parented to the edit, which therefore owns it.
    explicit AccountNumberEdit(QWidget* parent) : QLineEdit(parent) {
        setValidator(new UpperCase(this));
    }
    // Set by the window right after construction to its account lookup.
    std::function<void()> left;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            // The event is not passed on, so the dialog's default button does not fire. Moving on
            // makes the field lose focus, which runs the lookup through focusOutEvent.
            focusNextChild();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override {
        QLineEdit::focusOutEvent(event);
        // The window losing the focus to another window (a message box among them) is no
        // leaving.
        const Qt::FocusReason reason = event->reason();
        // A hidden window, as while the card closes, runs no lookup either.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            reason != Qt::MenuBarFocusReason && window()->isVisible())
            core::runCommand(left);
    }

  private:
    class UpperCase : public QValidator {
      public:
        using QValidator::QValidator;
        State validate(QString& input, int&) const override {
            // Every input is accepted and only its case changes, so pasted lowercase text ends up
            // in capitals too.
            input = input.toUpper();
            return Acceptable;
        }
    };
};

} // namespace

TfrmKartu::TfrmKartu(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint) {
    setObjectName("frmKartu");
    setWindowTitle(QStringLiteral("Kartu Tabungan"));
    setFixedSize(704, 568);

    auto label = [this](const QString& text, const QRect& place, QWidget* parent = nullptr) {
        auto* l = new QLabel(text, parent ? parent : this);
        l->setGeometry(place);
        return l;
    };

    RzLabel1 = label(QStringLiteral("VKTA - BPR KORVENA "), QRect(8, 4, 400, 20));
    RzLabel1->setObjectName("RzLabel1");
    QFont titleFont = RzLabel1->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    RzLabel1->setFont(titleFont);

    toolbar = new QToolBar(this);
    toolbar->setObjectName("toolbar");
    toolbar->setGeometry(0, 26, 704, 32);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Batal = addCommand(toolbar, "Batal", QStringLiteral("Batal"), 14, commandkeys::clear,
                       [this] { BatalExecute(); });
    RzToolButton1 = addCommand(toolbar, "RzToolButton1", QStringLiteral("Cetak Kulit"), 4,
                               QKeySequence(Qt::ALT | Qt::Key_K), [this] { RzToolButton1Click(); });
    cbbukubaru = new QCheckBox(QStringLiteral("Buku baru"), toolbar);
    cbbukubaru->setObjectName("cbbukubaru");
    // Taking no focus, like the toolbar's buttons, a click leaves the account field's focus where
    // it is; Alt+B toggles the box through the shortcut below.
    cbbukubaru->setFocusPolicy(Qt::NoFocus);
    toolbar->addWidget(cbbukubaru);
    const QKeySequence newBook(Qt::ALT | Qt::Key_B);
    cbbukubaru->setToolTip(
        QStringLiteral("Buku baru (%1)").arg(newBook.toString(QKeySequence::NativeText)));
    connect(new QShortcut(newBook, this), &QShortcut::activated, cbbukubaru, &QCheckBox::toggle);
    RzToolButton4 = addCommand(toolbar, "RzToolButton4", QStringLiteral("CETAK"), 16,
                               QKeySequence(Qt::ALT | Qt::Key_C), [this] { RzToolButton4Click(); });
    Tutup = addCommand(toolbar, "Tutup", QStringLiteral("Tutup"), 19, commandkeys::close,
                       [this] { TutupExecute(); });

    label(QStringLiteral("NOMOR REKENING"), QRect(8, 68, 120, 24));
    auto* account = new AccountNumberEdit(this);
    // Leaving the field loads the account; see edrekeningExit.
    account->left = [this] { edrekeningExit(); };
    edrekening = account;
    edrekening->setObjectName("edrekening");
    edrekening->setGeometry(130, 68, 220, 24);
    edrekening->setMaxLength(30);

    label(QStringLiteral("SALDO AKHIR"), QRect(380, 68, 100, 24));
    edsaldo = new QLineEdit(this);
    edsaldo->setObjectName("edsaldo");
    edsaldo->setGeometry(485, 68, 211, 24);
    edsaldo->setReadOnly(true);
    edsaldo->setFocusPolicy(Qt::NoFocus);
    edsaldo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont saldoFont = edsaldo->font();
    saldoFont.setBold(true);
    edsaldo->setFont(saldoFont);

    // Each header pairs a caption with a FieldLabel bound to that field of qcaritab, placed 122
    // units to the caption's right.
    auto header = [this, &label](const QString& caption, const QString& field, int x, int y) {
        label(caption, QRect(x, y, 120, 22));
        auto* value = new FieldLabel(dm->qcaritab, field, this);
        value->setObjectName("db" + field);
        value->setGeometry(x + 122, y, 218, 22);
        return value;
    };
    dbcabang = header(QStringLiteral("Cabang"), "cabang", 8, 100);
    dbnama = header(QStringLiteral("Nama"), "nama", 8, 124);
    dbalamat = header(QStringLiteral("Alamat"), "alamat", 8, 148);
    dbNoPengenal = header(QStringLiteral("Nomor Pengenal"), "NoPengenal", 8, 172);
    dbnamaibu = header(QStringLiteral("Nama Ibu Kandung "), "namaibu", 356, 100);
    dbblokir = header(QStringLiteral("Blokir"), "blokir", 356, 124);
    dbalasan = header(QStringLiteral("Alasan Blokir"), "alasan", 356, 148);
    dbbatasblokir = header(QStringLiteral("Batas Blokir"), "batasblokir", 356, 172);

    gridkartu = new DatasetGrid(this);
    gridkartu->setObjectName("gridkartu");
    gridkartu->setGeometry(8, 202, 688, 358);
    gridkartu->setDatasetModel(new DatasetModel(dm->qkartutab, {}, gridkartu));
    addExcelCommand(toolbar, gridkartu->saveToExcelAction, Tutup);
    gridkartu->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    // The print panel lies over the lower right of the statement.
    gbcet = new QGroupBox(this);
    gbcet->setObjectName("gbcet");
    // Worked numbers: x = 696 - 330 - 20 = 346 and y = 560 - 240 - 4 = 316. The 330x240 panel
    // therefore ends at 676 across and 556 down, inside the grid, which ends at 696 and 560.
    gbcet->setGeometry(696 - 330 - 20, 560 - 240 - 4, 330, 240);
    // A filled background keeps the statement beneath from showing through the panel.
    gbcet->setAutoFillBackground(true);
    label(QStringLiteral("Tanggal terakhir transaksi yang telah tercatat"), QRect(10, 8, 310, 20),
          gbcet);
    edtanggal = new DateField(gbcet);
    edtanggal->setObjectName("edtanggal");
    edtanggal->setGeometry(10, 28, 150, 24);
    label(QStringLiteral("Nomor Baris baru yang akan dicetak"), QRect(10, 58, 310, 20), gbcet);
    edbaris = new QLineEdit(QStringLiteral("1"), gbcet);
    edbaris->setObjectName("edbaris");
    edbaris->setGeometry(10, 78, 80, 24);
    auto button = [this](const char* name, const QString& caption, const QRect& place,
                         void (TfrmKartu::*handler)()) {
        auto* b = new QPushButton(caption, gbcet);
        b->setObjectName(name);
        b->setGeometry(place);
        // Enter in the panel's fields prints nothing by itself.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this,
                core::guarded([this, handler] { (this->*handler)(); }));
        return b;
    };
    cxButton1 = button("cxButton1", QStringLiteral("Cetak Kartu"), QRect(100, 76, 130, 28),
                       &TfrmKartu::cetkarExecute);
    lbposisi = label(QString(), QRect(10, 112, 310, 20), gbcet);
    lbposisi->setObjectName("lbposisi");
    label(QStringLiteral("Baris berikut pada buku"), QRect(10, 134, 310, 20), gbcet);
    edbarisbaru = new QLineEdit(gbcet);
    edbarisbaru->setObjectName("edbarisbaru");
    edbarisbaru->setGeometry(10, 154, 80, 24);
    cxButton3 = button("cxButton3", QStringLiteral("Cetak Baris Baru"), QRect(100, 152, 130, 28),
                       &TfrmKartu::cetbarisbaruExecute);
    cxButton4 = button("cxButton4", QStringLiteral("Cetak Kalibrasi"), QRect(10, 198, 130, 28),
                       &TfrmKartu::cetkalibrasiExecute);
    cxButton2 = button("cxButton2", QStringLiteral("Tutup"), QRect(150, 198, 90, 28),
                       &TfrmKartu::cxButton2Click);
    // Hidden until CETAK shows it; its own Tutup hides it again.
    gbcet->hide();

    // The tab order skips the read-only balance and runs from the account through the statement
    // into the panel's fields and buttons.
    setTabOrder(edrekening, gridkartu);
    setTabOrder(gridkartu, edtanggal);
    setTabOrder(edtanggal, edbaris);
    setTabOrder(edbaris, cxButton1);
    setTabOrder(cxButton1, edbarisbaru);
    setTabOrder(edbarisbaru, cxButton3);
    setTabOrder(cxButton3, cxButton4);
    setTabOrder(cxButton4, cxButton2);
}

void TfrmKartu::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only a programmatic show resets the card; restoring a minimized window keeps what it shows.
    if (!event->spontaneous())
        core::runCommand([this] { FormShow(); });
}

void TfrmKartu::done(int result) {
    // Every way of ending the dialog passes through done, so both queries are closed on accept,
    // reject or close alike.
    FormClose();
    QDialog::done(result);
}

void TfrmKartu::FormShow() {
    // Each show starts with no account loaded and the number field selected, ready for typing or
    // for the number the search window put there.
    BatalExecute();
}

void TfrmKartu::FormClose() {
    dm->qcaritab->close();
    dm->qkartutab->close();
}

void TfrmKartu::edrekeningExit() {
    // A read that fails halfway would leave one account's header beside another's statement,
    // passbook state or balance: the card then shows no account at all.
    try {
        loadAccount();
    } catch (...) {
        BatalExecute();
        // The error still reaches the caller once the window has been cleared.
        throw;
    }
}

void TfrmKartu::loadAccount() {
    Query* account = dm->qcaritab;
    account->close();
    account->prepare();
    account->setParam("rekening", edrekening->text());
    account->open();
    if (account->recordCount() == 0) {
        core::message(QStringLiteral("Nomor rekening tidak ditemukan !"));
        // Clearing also selects the number typed, so the teller can type over it.
        BatalExecute();
        return;
    }
    Query* statement = dm->qkartutab;
    statement->close();
    statement->prepare();
    statement->setParam("rekening", edrekening->text());
    statement->open();
    // The statement's cursor starts on its newest row.
    statement->last();
    showState(passbook::readState(edrekening->text()));
    // Held in 64 bits: balances reach past the 32-bit range. An empty balance shows empty.
    const Field saldo = account->fieldByName("saldo");
    // Example: a stored -2500.5 rounds half-even to -2500 and, through the format section after
    // ';', shows in parentheses instead of with a minus sign.
    edsaldo->setText(saldo.isNull()
                         ? QString()
                         : core::formatFloat(QStringLiteral(",0;(,0)"),
                                             double(core::roundHalfEven(saldo.asFloat()))));
}

void TfrmKartu::BatalExecute() {
    // The number is selected before the focus arrives, so the next keystroke replaces it.
    edrekening->selectAll();
    edrekening->setFocus();
    dm->qcaritab->close();
    dm->qkartutab->close();
    // No balance beside no account: a teller would read it as the typed number's.
    edsaldo->clear();
    // An emptied m_state has invalid runs, the same value a read of a never-printed passbook
    // gives.
    clearState();
}

void TfrmKartu::showState(const passbook::State& state) {
    m_state = state;
    // With no state on the server the default nextLine of 1 is offered.
    edbarisbaru->setText(QString::number(state.nextLine));
    lbposisi->setText(
        state.exists()
            ? QStringLiteral("Terakhir dicetak %1 oleh %2")
                  .arg(state.when.toString(QStringLiteral("dd-MM-yyyy HH:mm")), state.userId)
            : QStringLiteral("Buku belum pernah dicetak dari program ini"));
}

void TfrmKartu::clearState() {
    m_state = passbook::State();
    edbarisbaru->clear();
    lbposisi->clear();
}

void TfrmKartu::RzToolButton1Click() {
    cetheadExecute();
}

void TfrmKartu::RzToolButton4Click() {
    // Raising keeps the panel above the statement grid it overlaps.
    gbcet->show();
    gbcet->raise();
    // The panel's usual print, beside the line it starts at: Enter prints the new lines.
    giveKeyboardFocus(cxButton3);
}

void TfrmKartu::TutupExecute() {
    close();
}

void TfrmKartu::cxButton2Click() {
    gbcet->hide();
}

// True when qcaritab already holds the row for the number now typed. Otherwise the lookup runs and
// the result tells whether it found a row. Example: with 101A loaded and 101X typed, the numbers
// differ and 101X is looked up. A failing lookup throws after clearing the window.
bool TfrmKartu::accountLookedUp() {
    Query* account = dm->qcaritab;
    if (account->isOpen() && !account->isEmpty() &&
        account->fieldByName("rekening").asString() == edrekening->text())
        return true;
    // The toolbar's buttons take no focus: a number typed just before never left the field.
    edrekeningExit();
    // A number not found has had qcaritab closed by BatalExecute, so this is false.
    return account->isOpen() && !account->isEmpty();
}

void TfrmKartu::cetkarExecute() {
    if (!accountLookedUp())
        return;
    // Transactions of later days than the last one on the card; an empty date is the zero
    // date, so every transaction of the account prints.
    QString lastDay = QStringLiteral("0000-00-00");
    if (!edtanggal->isEmpty()) {
        const QDate date = edtanggal->date();
        if (!date.isValid()) {
            core::message(QStringLiteral("'%1' bukan tanggal. Ketik tanggal seperti %2.")
                              .arg(edtanggal->text(), edtanggal->textOf(core::today())));
            edtanggal->setFocus();
            edtanggal->selectAll();
            return;
        }
        // The date goes to the query in the database's year-month-day form.
        lastDay = date.toString(QStringLiteral("yyyy-MM-dd"));
    }
    Query* q = dm->qck;
    q->close();
    q->clearSql();
    // The account number and the date go in bound, so a quote or backslash typed into the
    // account number is matched as typed.
    // In time order, like the statement.
    q->addSql(QStringLiteral("select * from trantab where rekening=:rekening and tanggal > "
                             ":tanggal order by tanggal, id"));
    q->prepare();
    q->setParam("rekening", edrekening->text());
    // Comparing with the day's last second leaves out every transaction of the entered day itself;
    // the first printed is of a later day.
    q->setParam("tanggal", lastDay + QStringLiteral(" 23:59:59"));
    q->open();
    // Nothing newer than the date: no print and no message.
    if (q->isEmpty())
        return;
    // A start line that is not a whole number, or is negative, throws here, before anything
    // prints.
    const int start = passbook::startLine(edbaris->text());
    // The state is read fresh here and not compared with the one shown.
    printAndConfirm(*q, start, passbook::readState(edrekening->text()));
}

void TfrmKartu::cetbarisbaruExecute() {
    if (!accountLookedUp())
        return;
    const QString rekening = edrekening->text();
    const passbook::State seen = passbook::readState(rekening);
    // The line shown belongs to the state shown: printing from it after another workstation
    // moved the state would print over that one's lines.
    if (seen.runs != m_state.runs) {
        showState(seen);
        tellMovedMeanwhile();
        return;
    }
    Query* q = dm->qbarisbaru;
    q->close();
    q->prepare();
    q->setParam("rekening", rekening);
    // Both are NULL while nothing has been printed on the passbook.
    q->setParam("idterakhir", seen.lastId);
    q->setParam("tanggalterakhir", seen.lastTime);
    q->open();
    if (q->isEmpty()) {
        core::message(
            QStringLiteral("Semua transaksi rekening %1 sudah tercetak di buku.").arg(rekening));
        return;
    }
    // Starts from the line field, which showState filled with the next line and the teller may
    // have edited.
    printAndConfirm(*q, passbook::startLine(edbarisbaru->text()), seen);
}

void TfrmKartu::printAndConfirm(Query& rows, int start, const passbook::State& seen) {
    const QString rekening = edrekening->text();
    // passbook::printer() throws for an unusable profile before any line prints, and the state
    // stays as it was.
    passbook::printLines(passbook::printer(), rows, start);
    // A jammed or misfed card is printed again from the same state.
    if (!core::confirm(QStringLiteral("Apakah baris-baris buku tabungan tercetak dengan benar?")))
        return;
    // Both callers return early on an empty result, so rows holds at least one record and the
    // first and last rows below exist.
    const int count = rows.recordCount();
    const Field firstId = rows.fieldAt(0, QStringLiteral("id"));
    const Field lastId = rows.fieldAt(count - 1, QStringLiteral("id"));
    const QString details = QStringLiteral("baris=%1 mulai=%2 pertama=%3 terakhir=%4")
                                .arg(count)
                                .arg(start)
                                .arg(firstId.asString(), lastId.asString());
    if (!moveAndShow(rekening, seen, lastId.value(),
                     rows.fieldAt(count - 1, QStringLiteral("tanggal")).value(),
                     passbook::nextLine(start, count), audit::passbookPrint, details))
        tellMovedMeanwhile();
}

bool TfrmKartu::moveAndShow(const QString& rekening, const passbook::State& seen,
                            const QVariant& lastId, const QVariant& lastTime, int nextLine,
                            const QString& action, const QString& details) {
    // False when another workstation moved the state since seen was read; nothing is written then.
    const bool moved = passbook::moveState(rekening, seen, lastId, nextLine, action, details);
    try {
        showState(passbook::readState(rekening));
    } catch (const DataError&) {
        if (!moved)
            throw;
        passbook::State written;
        // Example: seen runs 4 becomes 5; a passbook with no state starts at 1.
        written.runs = seen.exists() ? seen.runs.toInt() + 1 : 1;
        written.lastId = lastId;
        written.lastTime = lastTime;
        written.nextLine = nextLine;
        written.userId = LoginContext::instance().userId();
        written.when = core::now();
        showState(written);
    }
    return moved;
}

void TfrmKartu::tellMovedMeanwhile() {
    // By now m_state holds the state read back from the server, so the name is that of whoever
    // moved it last.
    core::message(QStringLiteral("Buku tabungan ini baru saja dicetak di workstation lain oleh %1. "
                                 "Posisi buku tidak diubah; periksa buku dan nomor baris berikut "
                                 "sebelum mencetak lagi.")
                      .arg(m_state.userId));
}

void TfrmKartu::cetheadExecute() {
    if (!accountLookedUp())
        return;
    // After accountLookedUp this equals the typed number.
    const QString rekening = dm->qcaritab->fieldByName("rekening").asString();
    // Read before the cover prints, so a move by another workstation during printing makes
    // moveState return false.
    const passbook::State seen = passbook::readState(rekening);
    passbook::printCover(passbook::printer(), *dm->qcaritab);
    if (!cbbukubaru->isChecked()) {
        // A cover of the same passbook only writes a trail row; the passbook state is left alone.
        audit::record(audit::coverPrint, rekening, QString());
        return;
    }
    // A new passbook goes on from the last transaction printed in the old one, on its line 1.
    if (!core::confirm(QStringLiteral("Apakah sampul buku baru tercetak dengan benar?")))
        return;
    // The last transaction stays as it was and only the next line returns to 1.
    const bool moved = moveAndShow(rekening, seen, seen.lastId, seen.lastTime, 1, audit::coverPrint,
                                   QStringLiteral("buku baru"));
    if (!moved) {
        tellMovedMeanwhile();
        return;
    }
    // Unchecked only after a successful move, so the next cover is not taken for a new book again.
    cbbukubaru->setChecked(false);
}

void TfrmKartu::cetkalibrasiExecute() {
    // The calibration page needs no account and moves no state.
    passbook::printCalibration(passbook::printer());
}
