#pragma once

#include <QFrame>
#include <QList>
#include <QMimeData>
#include <QPixmap>

class QHBoxLayout;
class QLabel;

// Dragging fields between the parts of one grid or pivot table (its owner): a column header
// into the grouping panel, a field button from one panel to another or out of its panel.
namespace fielddrag {

struct Payload {
    const QObject* owner = nullptr;
    const QObject* source = nullptr;
    int key = -1;
};
QMimeData* mimeData(const Payload& payload);
// The payload of a drag that one of `owner`'s parts started; key -1 when it is not one.
Payload read(const QMimeData* mime, const QObject* owner);
// Runs the drag from `source`; true when a target took it.
bool run(QWidget* source, const Payload& payload, const QPixmap& picture);

} // namespace fielddrag

// A strip of field buttons that can be dragged in, between and out: the grouping panel above
// a grid's headers, the row, column and data areas of a pivot table. Shows `hint` while empty.
class FieldPanel : public QFrame {
    Q_OBJECT
  public:
    struct Field {
        int key;
        QString caption;
    };
    FieldPanel(QObject* owner, const QString& title, const QString& hint,
               QWidget* parent = nullptr);

    void setFields(const QList<Field>& fields);
    QList<int> keys() const;

  signals:
    // A field of the owner dropped here, to stand at `position` among the buttons.
    void fieldDropped(int key, int position);
    // A button dragged away and dropped where nothing took it.
    void fieldDraggedOut(int key);
    void fieldClicked(int key);

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    int positionAt(int x) const;
    QObject* m_owner;
    QString m_hint;
    QHBoxLayout* m_layout;
    QLabel* m_title;
    QList<QWidget*> m_buttons;
    QList<Field> m_fields;
    int m_dropMarker = -1; // x of the insertion marker while a drag hovers
};
