/*
 * Carries field keys by drag and drop between the parts of one owner and shows them as a strip of
 * buttons. A drag carries the owner's and the source's addresses plus a key in private MIME data.
 * read gives the payload back only when the owner matches, so drops from any other owner are
 * refused. A FieldButton starts a drag after the platform's drag distance and reports
 * fieldDraggedOut when nothing takes it. The panel marks where a hovering drag would land and
 * emits fieldDropped with the key and the button position under the cursor.
 */
#include "widgets/fieldpanel.h"

#include <QApplication>
#include <QDataStream>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QToolButton>

namespace fielddrag {

namespace {
const QString kMime = QStringLiteral("application/x-tabungan-field");
}

// Addresses go into the stream as 64-bit integers, so the layout is the same on every platform.
// read only compares the owner's address, and turns the source's back into a pointer for identity
// checks.
QMimeData* mimeData(const Payload& payload) {
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    stream << quint64(quintptr(payload.owner)) << quint64(quintptr(payload.source))
           << qint32(payload.key);
    auto* mime = new QMimeData;
    mime->setData(kMime, data);
    return mime;
}

Payload read(const QMimeData* mime, const QObject* owner) {
    if (!mime || !mime->hasFormat(kMime))
        return {};
    // Data too short for all three values leaves the defaults, a zero owner and key -1, so for a
    // non-null owner it fails the check below.
    QDataStream stream(mime->data(kMime));
    quint64 from = 0;
    quint64 source = 0;
    qint32 key = -1;
    stream >> from >> source >> key;
    if (from != quint64(quintptr(owner)))
        return {};
    return {owner, reinterpret_cast<const QObject*>(quintptr(source)), key};
}

bool run(QWidget* source, const Payload& payload, const QPixmap& picture) {
    // The drag is parented to the source widget. exec runs its own event loop until the drop ends;
    // a drop that lands nowhere or is refused comes back as IgnoreAction, which makes this false.
    auto* drag = new QDrag(source);
    drag->setMimeData(mimeData(payload));
    drag->setPixmap(picture);
    drag->setHotSpot(QPoint(picture.width() / 2, picture.height() / 2));
    return drag->exec(Qt::MoveAction) != Qt::IgnoreAction;
}

} // namespace fielddrag

namespace {

// A field's button: a click, or a drag to another panel or out of this one.
class FieldButton : public QToolButton {
  public:
    FieldButton(FieldPanel* panel, QObject* owner, int key, const QString& caption)
        : QToolButton(panel), m_panel(panel), m_owner(owner), m_key(key) {
        setText(caption);
        setCursor(Qt::OpenHandCursor);
    }

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        // The press point is where the drag distance is measured from.
        m_pressAt = event->position().toPoint();
        QToolButton::mousePressEvent(event);
    }
    // Without the left button held, or while the pointer is still within the drag distance, the
    // move is an ordinary button move. With a distance of 10, moving 4 right and 5 down (Manhattan
    // length 9) starts nothing.
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!(event->buttons() & Qt::LeftButton) ||
            (event->position().toPoint() - m_pressAt).manhattanLength() <
                QApplication::startDragDistance()) {
            QToolButton::mouseMoveEvent(event);
            return;
        }
        // Releases the pressed look, so the release that ends the drag is not taken as a click.
        setDown(false);
        // The owner rebuilds the panels after the drag, so keep nothing of this button.
        const QPointer<FieldPanel> panel = m_panel;
        const int key = m_key;
        // The panel is checked through the guarded pointer, because the owner may delete it while
        // the drag's event loop runs. run being false means no target accepted the drop.
        if (!fielddrag::run(this, {m_owner, m_panel, m_key}, grab()) && panel)
            emit panel->fieldDraggedOut(key);
    }

  private:
    FieldPanel* m_panel;
    QObject* m_owner;
    int m_key;
    QPoint m_pressAt;
};

} // namespace

// An empty title hides its label. The trailing stretch keeps the buttons packed to the left and
// must stay last, which setFields relies on.
FieldPanel::FieldPanel(QObject* owner, const QString& title, const QString& hint, QWidget* parent)
    : QFrame(parent), m_owner(owner), m_hint(hint) {
    setFrameShape(QFrame::StyledPanel);
    setAcceptDrops(true);
    setMinimumHeight(34);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(6, 3, 6, 3);
    m_layout->setSpacing(4);
    m_title = new QLabel(title, this);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_title->setVisible(!title.isEmpty());
    m_layout->addWidget(m_title);
    m_layout->addStretch(1);
}

void FieldPanel::setFields(const QList<Field>& fields) {
    // Out of sight at once; deleted later, as a drag may still run from one of them.
    for (QWidget* button : std::as_const(m_buttons)) {
        m_layout->removeWidget(button);
        button->hide();
        button->deleteLater();
    }
    m_buttons.clear();
    m_fields = fields;
    for (const Field& field : fields) {
        auto* button = new FieldButton(this, m_owner, field.key, field.caption);
        const int key = field.key;
        connect(button, &QToolButton::clicked, this, [this, key] { emit fieldClicked(key); });
        // Each button goes in just before the trailing stretch (count() - 1), so buttons follow
        // the order of fields. The click handler captures the key by value.
        m_layout->insertWidget(m_layout->count() - 1, button);
        m_buttons << button;
    }
    update();
}

// The keys in the order last given to setFields.
QList<int> FieldPanel::keys() const {
    QList<int> out;
    for (const Field& field : m_fields)
        out << field.key;
    return out;
}

// The insertion index under x is the number of buttons whose centre lies left of it. Buttons
// centred at 40, 100 and 160 with x = 120 give 2, between the second and the third.
int FieldPanel::positionAt(int x) const {
    int position = 0;
    for (QWidget* button : m_buttons)
        if (button->geometry().center().x() < x)
            ++position;
    return position;
}

void FieldPanel::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags started by a part of this panel's owner are taken.
    if (fielddrag::read(event->mimeData(), m_owner).key < 0) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void FieldPanel::dragMoveEvent(QDragMoveEvent* event) {
    if (fielddrag::read(event->mimeData(), m_owner).key < 0) {
        event->ignore();
        return;
    }
    const int position = positionAt(event->position().toPoint().x());
    // The marker stands just before the button at the insertion index, or just after the last
    // button. With no buttons it stands after the title, or at the left margin when the title is
    // hidden.
    if (m_buttons.isEmpty())
        m_dropMarker = m_title->isVisible() ? m_title->geometry().right() + 4 : 6;
    else if (position < m_buttons.size())
        m_dropMarker = m_buttons[position]->geometry().left() - 2;
    else
        m_dropMarker = m_buttons.last()->geometry().right() + 2;
    update();
    event->acceptProposedAction();
}

// A drag leaving the panel takes its marker with it.
void FieldPanel::dragLeaveEvent(QDragLeaveEvent*) {
    m_dropMarker = -1;
    update();
}

void FieldPanel::dropEvent(QDropEvent* event) {
    const fielddrag::Payload payload = fielddrag::read(event->mimeData(), m_owner);
    // The marker is cleared before the key check, so a refused drop leaves no line behind. The
    // position counts every current button, the dragged one included; GroupingGrid::panelDropped
    // allows for that.
    m_dropMarker = -1;
    update();
    if (payload.key < 0) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    emit fieldDropped(payload.key, positionAt(event->position().toPoint().x()));
}

void FieldPanel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    // The hint only shows while there are no buttons, placed after the title when the title is
    // visible.
    if (m_buttons.isEmpty() && !m_hint.isEmpty()) {
        const int left = m_title->isVisible() ? m_title->geometry().right() + 8 : 8;
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(rect().adjusted(left, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, m_hint);
    }
    // The marker is a 3-pixel bar centred on its x, stopping 4 pixels short of the top and bottom
    // edges.
    if (m_dropMarker >= 0)
        painter.fillRect(QRect(m_dropMarker - 1, 4, 3, height() - 8),
                         palette().color(QPalette::Highlight));
}
