#include "login/uadmin.h"

#include "core/guard.h"
#include "core/logincontext.h"
#include "data/routines.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QStyle>
#include <algorithm>

Tfrmadmin* frmadmin = nullptr;

Tfrmadmin::Tfrmadmin(QWidget* parent) : QDialog(parent) {
    setObjectName("frmadmin");
    setWindowTitle(QStringLiteral("ADMINISTRATOR TABUNGAN"));
    Label1 = new QLabel(QStringLiteral("CABANG ID"), this);
    Label1->setObjectName("Label1");
    RzEdit1 = new QLineEdit(this);
    RzEdit1->setObjectName("RzEdit1");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(Label1);
    layout->addWidget(RzEdit1, 1);
    // At least the designed 277 x 80, wider where the controls or the title need it: the
    // title beside the window manager's icon and buttons (a title bar's height each).
    QFont titleFont = font();
    titleFont.setBold(true);
    const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(windowTitle()) +
                           4 * style()->pixelMetric(QStyle::PM_TitleBarHeight);
    resize(std::max({277, sizeHint().width(), titleWidth}), std::max(80, sizeHint().height()));
    // Its own place on the screen, not centred.
    move(120, 140);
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
    LoginContext& context = LoginContext::instance();
    const QString to = RzEdit1->text();
    if (to == context.branch())
        return;
    // The window closes in any case. The server's session works for the new branch first: a
    // refusal (said in the box) leaves the branch as it was, on the desk as on the server.
    core::runCommand([&] {
        routines::overrideBranch(to);
        context.setBranch(to);
    });
}

// Every way of closing the window comes here, and each applies the text.
void Tfrmadmin::reject() {
    FormClose();
    QDialog::reject();
}
