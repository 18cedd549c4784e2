#include "accounts/uInfoS.h"
#include "accounts/uOtorisasi.h"
#include "app/umenu.h"
#include "core/guard.h"
#include "core/logincontext.h"
#include "data/connection.h"
#include "data/uDm.h"
#include "tests/accounts/deskfixture.h"
#include "tests/support/bankfixtures.h"
#include "tests/support/deskreading.h"
#include "widgets/groupinggrid.h"

#include <QHeaderView>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTest>
#include <QTreeView>
#include <future>
#include <memory>
#include <thread>

namespace {

void authorize() {
    core::runCommand([] { frmOtorisasi->OtorisasiExecute(); });
}

} // namespace

class TestOtorisasi : public QObject {
    Q_OBJECT
  private:
    std::unique_ptr<DeskFixture> fx;
    QList<int> pending101; // in insertion order
    int pending201 = 0;

    QVariant marker(int id) {
        return fx->db.scalar(QString("SELECT Otorisasi FROM trantab WHERE id=%1").arg(id));
    }

  private slots:
    void initTestCase() { fx = std::make_unique<DeskFixture>("otorisasi"); }
    void cleanupTestCase() { fx.reset(); }
    void init() {
        frmOtorisasi->close();
        fx->db.reset();
        fx->dialogs.clear();
        fixture::account(fx->db, "101000001", "Ani Lestari");
        fixture::account(fx->db, "201000002", "Budi Santoso");
        pending101.clear();
        for (int i = 0; i < 3; ++i)
            pending101 << fixture::transaction(fx->db, "101000001", "2009-03-16 10:00:00", 0,
                                               100 * (i + 1), 100 * (i + 1), "BELUM");
        fixture::transaction(fx->db, "101000001", "2009-03-16 11:00:00", 0, 5, 605, "T09");
        fixture::transaction(fx->db, "101000001", "2009-03-16 12:00:00", 0, 5, 610);
        // Booked at 101 for an account of 201: listed with 101.
        pending101 << fixture::transaction(fx->db, "201000002", "2009-03-16 12:30:00", 50, 0, 950,
                                           "BELUM", "101");
        pending201 =
            fixture::transaction(fx->db, "201000002", "2009-03-16 13:00:00", 0, 70, 1020, "BELUM");
        LoginContext::instance().setUserId("T01");
        LoginContext::instance().setBranch("101");
        fixture::serverLogin(fx->db, "T01", "101");
    }
    // The grid as the next case expects it, whatever this one left.
    void cleanup() {
        GroupingGrid* grid = frmOtorisasi->grid;
        grid->ungroup("rekening");
        grid->setFilter("kredit", QString());
        grid->sortBy("id", Qt::AscendingOrder);
    }

    void openedFromTheMenu() {
        QVERIFY(frmmenu->OtorisasiTransaksi1->isEnabled());
        frmmenu->OtorisasiTransaksi1->trigger();
        QCOMPARE(fx->host.modal.last(), frmOtorisasi);
        QCOMPARE(frmOtorisasi->windowTitle(), QString("Otorisasi Transaksi Tabungan"));
        QVERIFY(frmOtorisasi->windowState() & Qt::WindowMaximized);
        QCOMPARE(deskreading::pendingIds(), pending101);
        QCoreApplication::processEvents(); // the grid follows the dataset's current row
        QCOMPARE(frmOtorisasi->grid->view()->currentIndex().row(), 0);
        QAbstractItemModel* model = frmOtorisasi->grid->model();
        QStringList headers;
        for (int c = 0; c < model->columnCount(); ++c)
            headers << model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        QCOMPARE(headers, (QStringList{"id", "cabang", "rekening", "sandi", "debet", "kredit",
                                       "saldo", "petugasid", "otorisasi"}));
        QCOMPARE(model->index(0, 8).data().toString(), QString("BELUM"));
    }

    // Every column is as wide as its widest value, also when the shared scratch query held
    // another window's list (the total balance per product) before this list was first read.
    void columnsFitTheirWidestValue_data() {
        QTest::addColumn<bool>("otherListFirst");
        QTest::newRow("first list of the scratch query") << false;
        QTest::newRow("after the total balance window") << true;
    }
    void columnsFitTheirWidestValue() {
        QFETCH(bool, otherListFirst);
        fixture::transaction(fx->db, "101000000000000000000000000001", "2009-03-16 14:00:00", 0,
                             1250000.75, 98765432.5, "BELUM");
        fx->db.exec("UPDATE trantab SET petugasid='TELLER0101' WHERE otorisasi='BELUM'");
        if (otherListFirst) {
            frmmenu->InformasiSaldoProduk1->trigger();
            frmInfoS->close();
        }
        TfrmOtorisasi window; // a grid that has not yet fitted its columns
        window.show();
        QTreeView* view = window.grid->view();
        QAbstractItemModel* model = window.grid->model();
        QVERIFY(model->rowCount() > 0);
        for (int c = 0; c < model->columnCount(); ++c) {
            int widest = 0;
            for (int r = 0; r < model->rowCount(); ++r)
                widest = std::max(widest, view->fontMetrics().horizontalAdvance(
                                              model->index(r, c).data().toString()));
            const QString column = model->headerData(c, Qt::Horizontal).toString();
            QVERIFY2(view->header()->sectionSize(c) >= widest + 6,
                     qPrintable(QString("%1: %2 wide for a value of %3")
                                    .arg(column)
                                    .arg(view->header()->sectionSize(c))
                                    .arg(widest)));
        }
        // A column the user widened stays so after the list is read again.
        view->header()->resizeSection(3, 300);
        window.Batal->trigger();
        QCOMPARE(view->header()->sectionSize(3), 300);
        window.close();
    }

    void listOfTheWorkingBranch_data() {
        QTest::addColumn<QString>("branch");
        QTest::addColumn<int>("rows");
        QTest::newRow("101") << "101" << 4;
        QTest::newRow("201") << "201" << 1;
        QTest::newRow("no pending rows") << "301" << 0;
        QTest::newRow("double quote changes nothing") << "101\" or \"1\"=\"1" << 0;
    }
    void listOfTheWorkingBranch() {
        QFETCH(QString, branch);
        QFETCH(int, rows);
        LoginContext::instance().setBranch(branch);
        core::runCommand([] { frmOtorisasi->BatalExecute(); });
        QVERIFY(fx->dialogs.shown.isEmpty());
        QCOMPARE(deskreading::pendingIds().size(), rows);
    }

    void branchChangedInTheContext() {
        frmmenu->OtorisasiTransaksi1->trigger();
        QCOMPARE(deskreading::pendingIds(), pending101);
        LoginContext::instance().setBranch("201");
        frmOtorisasi->Batal->trigger();
        QCOMPARE(deskreading::pendingIds(), QList<int>{pending201});
    }

    void authorizeTheCurrentRow() {
        frmmenu->OtorisasiTransaksi1->trigger();
        frmOtorisasi->grid->view()->setCurrentIndex(frmOtorisasi->grid->model()->index(1, 0));
        QCOMPARE(dm->qrytmp1->recNo(), 1);
        const int chosen = pending101[1];
        // One more becomes pending meanwhile; the refresh shows it.
        const int later =
            fixture::transaction(fx->db, "101000001", "2009-03-16 14:00:00", 0, 9, 609, "BELUM");
        frmOtorisasi->Otorisasi->trigger();
        QVERIFY(fx->dialogs.shown.isEmpty());
        QCOMPARE(marker(chosen).toString(), QString("T01"));
        // Only the marker is written.
        QVERIFY(fx->db.scalar(QString("SELECT TglOtorisasi FROM trantab WHERE id=%1").arg(chosen))
                    .isNull());
        QCOMPARE(
            fx->db.scalar(QString("SELECT saldo FROM trantab WHERE id=%1").arg(chosen)).toInt(),
            200);
        QCOMPARE(fx->db.scalar("SELECT COUNT(*) FROM trantab WHERE Otorisasi='T01'").toInt(), 1);
        QCOMPARE(deskreading::pendingIds(),
                 (QList<int>{pending101[0], pending101[2], pending101[3], later}));
        QCoreApplication::processEvents();
        QCOMPARE(frmOtorisasi->grid->view()->currentIndex().row(), 0);
    }

    void alreadyAuthorizedByAnotherOfficer() {
        frmmenu->OtorisasiTransaksi1->trigger();
        const int chosen = pending101[0];
        fx->db.exec(QString("UPDATE trantab SET Otorisasi='T02' WHERE id=%1").arg(chosen));
        authorize();
        QCOMPARE(fx->dialogs.messages(), QStringList{"Transaksi ini sudah diotorisasi oleh T02."});
        QVERIFY(fx->dialogs.errors().isEmpty());
        QCOMPARE(marker(chosen).toString(), QString("T02")); // the first stamp stays
        QCOMPARE(fx->db.count("jejakaudit"), 0);
        QCOMPARE(deskreading::pendingIds(), pending101.mid(1));
    }

    // Each authorization leaves its trail row in the same transaction as the stamp; one by the
    // teller who booked the transaction is marked as such.
    void authorizationTrail_data() {
        QTest::addColumn<QString>("officer");
        QTest::addColumn<QString>("action");
        QTest::newRow("another officer") << "T01"
                                         << "OTORISASI";
        QTest::newRow("the teller who booked it") << "TL101"
                                                  << "OTORISASI SENDIRI";
    }
    void authorizationTrail() {
        QFETCH(QString, officer);
        QFETCH(QString, action);
        LoginContext::instance().setUserId(officer);
        fixture::serverLogin(fx->db, officer, "101");
        frmmenu->OtorisasiTransaksi1->trigger();
        authorize();
        const int chosen = pending101[0];
        QCOMPARE(marker(chosen).toString(), officer);
        QCOMPARE(fx->db
                     .scalar("SELECT CONCAT_WS('|', petugasid, cabang, workstation, aksi, "
                             "objek, rincian) FROM jejakaudit")
                     .toString(),
                 QString("%1|101|%2|%3|%4|debet=0 kredit=100 petugas=TL101")
                     .arg(officer, QSysInfo::machineHostName(), action)
                     .arg(chosen));
    }

    // The stamp is the staff member of the server's session, as stored, whatever the desk holds.
    void stampIsTheSessionsStaffMember() {
        LoginContext::instance().setUserId("T'1\\");
        fixture::serverLogin(fx->db, "t01", "101");
        frmmenu->OtorisasiTransaksi1->trigger();
        authorize();
        QVERIFY(fx->dialogs.shown.isEmpty());
        QCOMPARE(marker(pending101[0]).toString(), QString("T01"));
        QCOMPARE(fx->db.scalar("SELECT COUNT(*) FROM trantab WHERE Otorisasi='BELUM'").toInt(), 4);
    }

    // A teller's session holds the transaction's row: the authorization waits a bounded time,
    // says the data is in use and writes nothing.
    void rowHeldByATeller() {
        frmmenu->OtorisasiTransaksi1->trigger();
        const int chosen = pending101[0];
        Connection::instance().exec("SET SESSION innodb_lock_wait_timeout = 1");
        std::promise<void> begun;
        std::thread teller = fixture::otherWorkstation(
            {QString("SELECT * FROM trantab WHERE id = %1 FOR UPDATE").arg(chosen)}, 3000, begun);
        begun.get_future().wait();
        authorize();
        teller.join();
        Connection::instance().exec("SET SESSION innodb_lock_wait_timeout = DEFAULT");
        QCOMPARE(fx->dialogs.errors(), QStringList{"Data sedang dipakai di workstation lain: tidak "
                                                   "ada yang disimpan. Silakan coba lagi."});
        QCOMPARE(marker(chosen).toString(), QString("BELUM"));
        QCOMPARE(fx->db.count("jejakaudit"), 0);
    }

    // The workstation's account with a MySQL client of its own, logged in as T02 at 101: each
    // step "CODE statement", judged by the markers and the trail afterwards.
    void attacksAsTheWorkstationAccount_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("after"); // markers of the pending 101 row and the 201 row
        const QString ok = "0 CALL tab_masuk('T02', 'rahasia-T02', 'ws', '101', 0)";
        QTest::newRow("the marker set by hand")
            << QStringList{ok, "1142 UPDATE trantab SET Otorisasi = 'T09' WHERE id = %1"}
            << "BELUM BELUM 0";
        QTest::newRow("another branch's transaction")
            << QStringList{ok, "45014 CALL tab_otorisasi(%2)"} << "BELUM BELUM 0";
        QTest::newRow("a transaction authorized already")
            << QStringList{ok, "0 CALL tab_otorisasi(%1)", "45015 CALL tab_otorisasi(%1)"}
            << "T02 BELUM 1";
        QTest::newRow("a transaction that is not there")
            << QStringList{ok, "45014 CALL tab_otorisasi(999999)"} << "BELUM BELUM 0";
        QTest::newRow("without a login")
            << QStringList{"45007 CALL tab_otorisasi(%1)"} << "BELUM BELUM 0";
        QTest::newRow("inside an open transaction")
            << QStringList{ok, "0 START TRANSACTION", "45006 CALL tab_otorisasi(%1)", "0 ROLLBACK"}
            << "BELUM BELUM 0";
        QTest::newRow("a trail row of it written by hand")
            << QStringList{ok, "45012 CALL tab_catat('OTORISASI', '%1', NULL)"} << "BELUM BELUM 0";
        // After a lost link the workstation settles a call by its token: a call settled as not
        // saved can never commit afterwards, and a saved one stays saved.
        const QString token = "0123456789abcdef0123456789abcdef";
        QTest::newRow("a call settled as not saved, arriving later")
            << QStringList{ok, "0 CALL tab_pastikan('" + token + "')",
                           "0 SET @tab_token = '" + token + "'", "1062 CALL tab_otorisasi(%1)"}
            << "BELUM BELUM 0";
        QTest::newRow("a saved call settled afterwards")
            << QStringList{ok, "0 SET @tab_token = '" + token + "'", "0 CALL tab_otorisasi(%1)",
                           "0 CALL tab_pastikan('" + token + "')"}
            << "T02 BELUM 1";
        QTest::newRow("a token that is none")
            << QStringList{ok, "45012 CALL tab_pastikan('x'' OR 1 -- ')"} << "BELUM BELUM 0";
        QTest::newRow("settling without a login")
            << QStringList{"45007 CALL tab_pastikan('" + token + "')"} << "BELUM BELUM 0";
    }
    void attacksAsTheWorkstationAccount() {
        QFETCH(QStringList, steps);
        QFETCH(QString, after);
        fixture::staff(fx->db, "T02", "rahasia-T02", "TABUNGAN", "TIDAK", "Budi");
        QStringList expanded;
        for (const QString& step : steps)
            expanded << QString(step)
                            .replace("%1", QString::number(pending101[0]))
                            .replace("%2", QString::number(pending201));
        QCOMPARE(fixture::attack(fx->db, expanded), QString());
        QCOMPARE(QString("%1 %2 %3")
                     .arg(marker(pending101[0]).toString(), marker(pending201).toString())
                     .arg(fx->db
                              .scalar("SELECT COUNT(*) FROM jejakaudit WHERE aksi LIKE "
                                      "'OTORISASI%'")
                              .toInt()),
                 after);
    }

    // The link lost while the authorization is on its way: the officer reads whether it was
    // saved, and the marker says the same.
    void linkCutWhileAuthorizing_data() { fixture::linkCutRows(); }
    void linkCutWhileAuthorizing() {
        QFETCH(int, cut);
        QFETCH(bool, saved);
        frmmenu->OtorisasiTransaksi1->trigger();
        frmOtorisasi->grid->view()->setCurrentIndex(frmOtorisasi->grid->model()->index(0, 0));
        Connection::cutLinkAtNextCommit(Connection::Cut(cut));
        frmOtorisasi->Otorisasi->trigger();
        QCOMPARE(fx->dialogs.errors(),
                 saved ? QStringList{} : QStringList{fixture::notSavedAfterCut});
        QCOMPARE(marker(pending101[0]).toString(), saved ? QString("T01") : QString("BELUM"));
        QCOMPARE(
            fx->db.scalar("SELECT GROUP_CONCAT(aksi) FROM " + fixture::commandTrail).toString(),
            saved ? QString("OTORISASI") : QString("TIDAK TERSIMPAN"));
    }

    // Saved, and then the list cannot be read again (the right to read it taken away, as a
    // link lost right after the save would): the officer is told it was saved, not that the
    // authorization failed, so that nobody tries it again.
    void failureAfterTheSaveReadsAsSaved() {
        frmmenu->OtorisasiTransaksi1->trigger();
        frmOtorisasi->grid->view()->setCurrentIndex(frmOtorisasi->grid->model()->index(0, 0));
        fx->db.exec("REVOKE SELECT ON trantab FROM tabungan_client");
        frmOtorisasi->Otorisasi->trigger();
        fx->db.exec("GRANT SELECT ON trantab TO tabungan_client");
        QCOMPARE(marker(pending101[0]).toString(), QString("T01"));
        const QStringList errors = fx->dialogs.errors();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().startsWith("Perintah ini sudah tersimpan di server. Sesudahnya "
                                           "terjadi kesalahan"),
                 qPrintable(errors.first()));
        QVERIFY2(errors.first().contains("trantab"), qPrintable(errors.first()));
        // The next command that fails before saving reads as the failure it is.
        fx->dialogs.clear();
        fx->db.exec("REVOKE SELECT ON trantab FROM tabungan_client");
        frmOtorisasi->Batal->trigger();
        fx->db.exec("GRANT SELECT ON trantab TO tabungan_client");
        QCOMPARE(fx->dialogs.errors().size(), 1);
        QVERIFY(!fx->dialogs.errors().first().startsWith("Perintah ini sudah tersimpan"));
    }

    // A call that has written its trail row and not yet committed holds its token: settling
    // it waits, and answers what became of it.
    void settlingWaitsForACallStillCommitting_data() {
        QTest::addColumn<bool>("commits");
        QTest::newRow("it commits") << true;
        QTest::newRow("it rolls back") << false;
    }
    void settlingWaitsForACallStillCommitting() {
        QFETCH(bool, commits);
        const QString token = "fedcba9876543210fedcba9876543210";
        std::promise<void> begun;
        std::thread call = fixture::otherProgram(
            {"INSERT INTO jejakaudit (aksi, objek, token) VALUES ('OTORISASI', '42', '" + token +
                 "')",
             commits ? "DO 0" : "ROLLBACK"},
            1500, begun);
        begun.get_future().wait();
        Query settle("settle");
        settle.setSql({"CALL tab_pastikan('" + token + "')"});
        settle.open();
        const QVariant objek = settle.field(0).value();
        settle.close();
        call.join();
        // On one server the call holds the token and is waited for; another node of a cluster
        // does not wait, and whichever commits first holds it. The answer is what stays.
        if (!Connection::instance().isCluster() || !commits)
            QCOMPARE(objek.isNull(), !commits);
        if (!objek.isNull())
            QCOMPARE(objek.toString(), QString("42"));
        QCOMPARE(
            fx->db.scalar("SELECT GROUP_CONCAT(aksi) FROM jejakaudit WHERE token = '" + token + "'")
                .toString(),
            objek.isNull() ? QString("TIDAK TERSIMPAN") : QString("OTORISASI"));
    }

    void emptyListAuthorizesNothing() {
        LoginContext::instance().setBranch("301");
        frmmenu->OtorisasiTransaksi1->trigger();
        QCOMPARE(deskreading::pendingIds(), QList<int>());
        authorize();
        QCOMPARE(fx->dialogs.messages(), QStringList{"Pilih transaksi yang akan diotorisasi."});
        QVERIFY(fx->dialogs.errors().isEmpty());
        QCOMPARE(fx->db.scalar("SELECT COUNT(*) FROM trantab WHERE Otorisasi='BELUM'").toInt(), 5);
    }

    // What the officer does to the list before "Otorisasi"; the transaction stamped is the
    // one selected on the screen (-1: none is, and nothing is stamped). Each case starts with
    // the first transaction current, as the window opens.
    void authorizesWhatTheScreenShowsSelected_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("chosen"); // index into pending101, -1 for none
        QTest::newRow("filtered, the current row hidden, no click") << "filter 200" << -1;
        QTest::newRow("filtered to nothing") << "filter 999" << -1;
        QTest::newRow("grouped, a group row clicked") << "click group" << -1;
        QTest::newRow("grouped, a transaction in a group clicked") << "click in group" << 2;
        QTest::newRow("grouped, moved up by keyboard onto the group row")
            << "key up to group" << -1;
        QTest::newRow("sorted by id descending, moved down twice by keyboard") << "sort, keys" << 2;
    }
    void authorizesWhatTheScreenShowsSelected() {
        QFETCH(QString, action);
        QFETCH(int, chosen);
        frmmenu->OtorisasiTransaksi1->trigger();
        QCoreApplication::processEvents(); // the first row shows selected
        GroupingGrid* grid = frmOtorisasi->grid;
        QTreeView* view = grid->view();
        QAbstractItemModel* model = grid->model();
        auto click = [view](const QModelIndex& index) {
            view->scrollTo(index);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                              view->visualRect(index).center());
        };
        if (action.startsWith("filter ")) {
            grid->setFilter("kredit", "= " + action.mid(7));
        } else if (action == "sort, keys") {
            grid->sortBy("id", Qt::DescendingOrder);
            view->setFocus();
            QTest::keyClick(view, Qt::Key_Down);
            QTest::keyClick(view, Qt::Key_Down);
        } else {
            grid->groupBy("rekening");
            const QModelIndex group = model->index(0, 0); // 101000001, holding the first three
            click(group);                                 // opens it
            QVERIFY(view->isExpanded(group));
            if (action == "click in group") {
                click(model->index(2, 0, group));
            } else if (action == "key up to group") {
                click(model->index(0, 0, group));
                view->setFocus();
                QTest::keyClick(view, Qt::Key_Up);
                QCOMPARE(view->currentIndex().row(), 0);
                QVERIFY(!view->currentIndex().parent().isValid());
            }
        }
        frmOtorisasi->Otorisasi->trigger();
        QVERIFY(fx->dialogs.errors().isEmpty());
        const int stamped =
            fx->db.scalar("SELECT COUNT(*) FROM trantab WHERE Otorisasi='T01'").toInt();
        if (chosen < 0) {
            QCOMPARE(fx->dialogs.messages(), QStringList{"Pilih transaksi yang akan diotorisasi."});
            QCOMPARE(stamped, 0);
        } else {
            QVERIFY(fx->dialogs.shown.isEmpty());
            QCOMPARE(stamped, 1);
            QCOMPARE(marker(pending101[chosen]).toString(), QString("T01"));
        }
    }

    // A long list is sorted or filtered by a column; the row chosen there is the one
    // authorized.
    void authorizeInASortedOrFilteredList_data() {
        QTest::addColumn<bool>("filtered");
        QTest::newRow("sorted by id, descending") << false;
        QTest::newRow("filtered by amount") << true;
    }
    void authorizeInASortedOrFilteredList() {
        QFETCH(bool, filtered);
        frmmenu->OtorisasiTransaksi1->trigger();
        GroupingGrid* grid = frmOtorisasi->grid;
        int chosen;
        if (filtered) {
            grid->setFilter("kredit", "= 200");
            chosen = pending101[1];
        } else {
            grid->sortBy("id", Qt::DescendingOrder);
            chosen = pending101.last();
        }
        QCOMPARE(grid->model()->index(0, 0).data().toInt(), chosen);
        grid->view()->setCurrentIndex(grid->model()->index(0, 0));
        frmOtorisasi->Otorisasi->trigger();
        QVERIFY(fx->dialogs.shown.isEmpty());
        QCOMPARE(marker(chosen).toString(), QString("T01"));
        QCOMPARE(fx->db.scalar("SELECT COUNT(*) FROM trantab WHERE Otorisasi='T01'").toInt(), 1);
        grid->setFilter("kredit", QString());
        grid->sortBy("id", Qt::AscendingOrder);
    }
};

QTEST_MAIN(TestOtorisasi)
#include "tst_otorisasi.moc"
