#pragma once

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QScrollArea>

#include "core/spreadsheet.h"
#include "data/query.h"

class QFrame;
class QLabel;
class QPushButton;

// One value of a record panel: its label and the field it shows.
struct PanelField {
    enum class Style {
        Plain,
        Strong, // bold blue value
        Large,  // label and value in larger red type
    };
    QString label;
    QString field;
    Style style = Style::Plain;
    bool currency = false; // in the workstation's currency format
};

// A grid that repeats one panel of bound, read-only fields per record of a dataset: an icon
// at the left with a button under it, then columns of label and value pairs. A view shows a
// fixed number of panels and scrolls through the rest. Clicking a panel, or its button, makes
// its record the dataset's current one.
class RecordPanelGrid : public QScrollArea {
    Q_OBJECT
  public:
    explicit RecordPanelGrid(QWidget* parent = nullptr);

    void setPanel(const QIcon& icon, const QString& buttonCaption,
                  const QList<QList<PanelField>>& columns);
    void setPanelsPerView(int count);
    int panelsPerView() const { return m_perView; }

    // The dataset the panels show; the grid follows its opening, closing and current row.
    void setDataset(Query* dataset);
    Query* dataset() const { return m_dataset; }

    int panelCount() const { return m_panels.size(); }
    QFrame* panel(int row) const { return m_panels.value(row).frame; }
    QPushButton* button(int row) const { return m_panels.value(row).button; }
    // The text a panel shows for a field; empty when the field is not on the panel.
    QString valueText(int row, const QString& field) const;
    QLabel* valueLabel(int row, const QString& field) const;

    // Writes the records to a spreadsheet, a row each, the panel's fields as columns headed by
    // their labels. False when `progress` cancels; DataError when the file cannot be written.
    bool saveToExcel(const QString& file, const SpreadsheetWriter::Progress& progress = {});
    // "Simpan ke Excel", in the grid's context menu; the window puts it on its toolbar too.
    QAction* saveToExcelAction;

  signals:
    // A panel's button was clicked; its record is the current one.
    void buttonClicked();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Panel {
        QFrame* frame = nullptr;
        QPushButton* button = nullptr;
        QList<QLabel*> values; // one per field, in the order of m_fields
    };
    void rebuild();
    QFrame* buildPanel(int row, Panel& panel);
    void shareColumnWidths();
    void fitPanels();
    void showCurrent(int row);
    int fieldSlot(const QString& field) const;

    QPointer<Query> m_dataset;
    QList<QMetaObject::Connection> m_connections;
    QIcon m_icon;
    QString m_buttonCaption;
    QList<QList<PanelField>> m_columns;
    QList<PanelField> m_fields; // every field of every column, column by column
    int m_perView = 7;
    QWidget* m_body;
    QList<Panel> m_panels;
};
