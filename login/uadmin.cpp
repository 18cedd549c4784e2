#include "login/uadmin.h"

#include "core/logincontext.h"

#include <QShowEvent>

Tfrmadmin* frmadmin = nullptr;

Tfrmadmin::Tfrmadmin(QWidget* parent) : QDialog(parent) {
    setObjectName("frmadmin");
    setWindowTitle(QStringLiteral("ADMINISTRATOR TABUNGAN"));
    resize(277, 80);
    // Its own place on the screen, not centred.
    move(120, 140);
    Label1 = new QLabel(QStringLiteral("CABANG ID"), this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(12, 24, 80, 24);
    RzEdit1 = new QLineEdit(this);
    RzEdit1->setObjectName("RzEdit1");
    RzEdit1->setGeometry(96, 22, 160, 26);
}

void Tfrmadmin::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void Tfrmadmin::FormShow() {
    RzEdit1->setText(LoginContext::instance().branch());
}

void Tfrmadmin::FormClose() {
    LoginContext::instance().setBranch(RzEdit1->text());
}

// Every way of closing the window comes here, and each applies the text.
void Tfrmadmin::reject() {
    FormClose();
    QDialog::reject();
}
