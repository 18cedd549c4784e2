/*
 * Runs the whole desk on a TestDb. The members (database, dialogs, host) are built before the
 * constructor body creates the windows. The destructor body destroys the windows while those
 * members still exist.
 */
#include "tests/support/desksession.h"

#include "accounts/uInfoS.h"
#include "app/desk.h"
#include "app/umenu.h"
#include "login/uLogin.h"
#include "widgets/slidingnotification.h"

#include <QLocale>

DeskSession::DeskSession(const QString& name) : db(name) {
    QLocale::setDefault(QLocale(QLocale::Indonesian, QLocale::Indonesia));
    desk::createObjects();
    frmLogin->show();
}

DeskSession::~DeskSession() {
    desk::destroyObjects();
}

bool DeskSession::logIn(const QString& user, const QString& password) {
    // Logging out first returns a session that is already logged in to the login window.
    frmmenu->LogoutExecute();
    frmLogin->eduserid->setText(user);
    frmLogin->edpassword->setText(password);
    frmLogin->NxButton1Click();
    frmLogin->na1->hide();
    // The result is read from the menu window's visibility.
    return frmmenu->isVisible();
}

QStringList DeskSession::totals() {
    frmmenu->InformasiSaldoProduk1->trigger();
    QStringList rows;
    const DatasetModel* model = frmInfoS->cxGrid1->datasetModel();
    for (int r = 0; r < model->rowCount(); ++r)
        rows << model->displayText(r, 0) + "=" + model->displayText(r, 1);
    frmInfoS->close();
    return rows;
}
