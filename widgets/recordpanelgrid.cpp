/*
 * Builds a scrolling stack of framed panels, one per record of a Query, each showing an icon, a
 * button and label/value pairs. setDataset ties the dataset's opened and closed signals to
 * rebuild, and its currentChanged signal to showCurrent. rebuild discards the old panels and makes
 * new ones with buildPanel, then runs shareColumnWidths, fitPanels and showCurrent in turn. Panels
 * are addressed by record row, and each panel's value labels follow m_fields order, which
 * valueLabel and shareColumnWidths rely on. saveToExcel reads the dataset's columns directly, not
 * the labels.
 */
#include "widgets/recordpanelgrid.h"

#include "widgets/datasetmodel.h"
#include "widgets/sheetexport.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Set on each panel frame to hold its record row; eventFilter reads it back to move the dataset.
const char* rowProperty = "recordRow";

// Strong changes only the value label, while Large changes both caption and value; Plain keeps the
// label's own font and palette.
void applyStyle(QLabel* label, PanelField::Style style, bool isValue) {
    QFont font = label->font();
    QPalette palette = label->palette();
    if (style == PanelField::Style::Strong && isValue) {
        font.setBold(true);
        palette.setColor(QPalette::WindowText, Qt::blue);
        palette.setColor(QPalette::Text, Qt::blue);
    } else if (style == PanelField::Style::Large) {
        font.setPointSizeF(font.pointSizeF() * 1.5);
        font.setBold(true);
        palette.setColor(QPalette::WindowText, Qt::red);
        palette.setColor(QPalette::Text, Qt::red);
    }
    label->setFont(font);
    label->setPalette(palette);
}

} // namespace

RecordPanelGrid::RecordPanelGrid(QWidget* parent) : QScrollArea(parent) {
    m_body = new QWidget;
    auto* layout = new QVBoxLayout(m_body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The trailing stretch keeps panels packed at the top; rebuild inserts panel number `row` at
    // index `row`, which places every panel ahead of it.
    layout->addStretch(1);
    setWidget(m_body);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The panels' buttons take the focus; the area itself would hold it unseen.
    setFocusPolicy(Qt::NoFocus);
    saveToExcelAction = makeSaveToExcelAction(
        this, [this](const QString& file, const SpreadsheetWriter::Progress& progress) {
            return saveToExcel(file, progress);
        });
    addAction(saveToExcelAction);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

// Column width is the larger of 100 and the label's advance plus 14: a 60 px label gives 100, a
// 120 px label gives 134. A closed or absent dataset writes only the header row, and a field
// missing from the dataset gives an empty cell in every row.
bool RecordPanelGrid::saveToExcel(const QString& file,
                                  const SpreadsheetWriter::Progress& progress) {
    const bool open = m_dataset && m_dataset->isOpen();
    SpreadsheetWriter sheet(file, window()->windowTitle());
    QList<SheetColumn> columns;
    QList<int> fieldIndex;
    for (const PanelField& f : std::as_const(m_fields)) {
        columns << SheetColumn{f.label,
                               std::max(100, fontMetrics().horizontalAdvance(f.label) + 14)};
        fieldIndex << (open ? m_dataset->fieldIndex(f.field) : -1);
    }
    sheet.setColumns(columns);
    const int rows = open ? m_dataset->recordCount() : 0;
    sheet.setProgress(progress, rows);
    for (int row = 0; row < rows; ++row) {
        sheet.beginRow();
        for (int i = 0; i < m_fields.size(); ++i) {
            if (fieldIndex[i] >= 0)
                addDatasetCell(sheet, m_dataset->column(fieldIndex[i]), row, {},
                               m_fields[i].currency);
            else
                sheet.addEmpty();
        }
        // Checked once per written row; returning here skips commit.
        if (sheet.cancelled())
            return false;
    }
    return sheet.commit();
}

void RecordPanelGrid::setPanel(const QIcon& icon, const QString& buttonCaption,
                               const QList<QList<PanelField>>& columns) {
    m_icon = icon;
    m_buttonCaption = buttonCaption;
    m_columns = columns;
    // Flattens the columns in order: columns {{A,B},{C}} give slots A=0, B=1, C=2, the same order
    // in which buildPanel appends value labels.
    m_fields.clear();
    for (const QList<PanelField>& column : columns)
        m_fields += column;
    rebuild();
}

void RecordPanelGrid::setPanelsPerView(int count) {
    // At least one panel per view, so fitPanels never divides by zero.
    m_perView = std::max(1, count);
    fitPanels();
}

void RecordPanelGrid::setDataset(Query* dataset) {
    // Setting the same dataset again keeps the connections and panels untouched.
    if (dataset == m_dataset)
        return;
    // Dropped so the previous dataset's signals no longer rebuild or re-highlight this grid.
    for (const QMetaObject::Connection& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_dataset = dataset;
    if (dataset) {
        m_connections << connect(dataset, &Query::opened, this, &RecordPanelGrid::rebuild)
                      << connect(dataset, &Query::closed, this, &RecordPanelGrid::rebuild)
                      << connect(dataset, &Query::currentChanged, this,
                                 &RecordPanelGrid::showCurrent);
    }
    rebuild();
}

void RecordPanelGrid::rebuild() {
    auto* layout = static_cast<QVBoxLayout*>(m_body->layout());
    // Panels may go while one of their buttons is still delivering its click.
    for (const Panel& panel : std::as_const(m_panels)) {
        layout->removeWidget(panel.frame);
        panel.frame->hide();
        panel.frame->deleteLater();
    }
    m_panels.clear();
    // An absent or closed dataset leaves the grid with no panels.
    if (!m_dataset || !m_dataset->isOpen())
        return;
    // Tab goes from the grid through the panels' buttons in their order, then on (panels made
    // later would otherwise come after every control of the window). The body is chained from
    // for the while: the toolkit orders only widgets that take the focus.
    m_body->setFocusPolicy(Qt::TabFocus);
    QWidget* previous = m_body;
    for (int row = 0; row < m_dataset->recordCount(); ++row) {
        Panel panel;
        layout->insertWidget(row, buildPanel(row, panel));
        m_panels << panel;
        setTabOrder(previous, panel.button);
        previous = panel.button;
    }
    // Once the buttons are chained, the body goes back to taking no focus.
    m_body->setFocusPolicy(Qt::NoFocus);
    shareColumnWidths();
    fitPanels();
    // Rebuilt panels start unhighlighted, so the current record is marked again here.
    showCurrent(m_dataset->recNo());
}

QFrame* RecordPanelGrid::buildPanel(int row, Panel& panel) {
    auto* frame = new QFrame(m_body);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    frame->setAutoFillBackground(true);
    frame->setProperty(rowProperty, row);
    frame->installEventFilter(this);
    panel.frame = frame;

    // Rows is the tallest column's field count, at least 1; the button sits on the last row and
    // the icon spans the rows above it. With columns of 3 and 2 fields, the icon covers rows 0 and
    // 1 and the button row 2.
    int rows = 1;
    for (const QList<PanelField>& column : std::as_const(m_columns))
        rows = std::max(rows, static_cast<int>(column.size()));
    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(6, 3, 6, 3);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(0);

    auto* icon = new QLabel(frame);
    icon->setPixmap(m_icon.pixmap(32, 32));
    grid->addWidget(icon, 0, 0, rows - 1, 1, Qt::AlignTop | Qt::AlignHCenter);
    panel.button = new QPushButton(m_buttonCaption, frame);
    panel.button->setAutoDefault(false);
    grid->addWidget(panel.button, rows - 1, 0);
    // Row is captured by value; the dataset moves before buttonClicked is emitted, so listeners
    // find the clicked record current.
    connect(panel.button, &QPushButton::clicked, this, [this, row] {
        m_dataset->moveTo(row);
        emit buttonClicked();
    });

    for (int c = 0; c < m_columns.size(); ++c) {
        for (int r = 0; r < m_columns[c].size(); ++r) {
            const PanelField& field = m_columns[c][r];
            auto* label = new QLabel(field.label, frame);
            applyStyle(label, field.style, false);
            auto* value = new QLabel(frame);
            value->setTextFormat(Qt::PlainText);
            // Every panel lays its columns out alike, whatever its own values' widths.
            value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            applyStyle(value, field.style, true);
            // A field the dataset lacks leaves its value label empty.
            const int index = m_dataset->fieldIndex(field.field);
            if (index >= 0)
                value->setText(cellText(m_dataset->column(index), row, {}, field.currency));
            // Grid column 0 holds icon and button, so field column c takes grid columns 1+2c and
            // 2+2c: c=1 uses 3 and 4.
            grid->addWidget(label, r, 1 + 2 * c);
            grid->addWidget(value, r, 2 + 2 * c);
            panel.values << value;
        }
    }
    return frame;
}

void RecordPanelGrid::shareColumnWidths() {
    // A value column takes room in proportion to its widest value on any panel.
    QList<int> widest(m_columns.size(), 1);
    for (const Panel& panel : std::as_const(m_panels)) {
        int slot = 0;
        // `slot` walks the value labels in m_fields order, matching buildPanel's nesting.
        for (int c = 0; c < m_columns.size(); ++c)
            for (int r = 0; r < m_columns[c].size(); ++r, ++slot)
                widest[c] = std::max(widest[c], panel.values[slot]->sizeHint().width());
    }
    for (const Panel& panel : std::as_const(m_panels)) {
        auto* grid = static_cast<QGridLayout*>(panel.frame->layout());
        for (int c = 0; c < m_columns.size(); ++c)
            grid->setColumnStretch(2 + 2 * c, widest[c]);
    }
}

void RecordPanelGrid::fitPanels() {
    // A 700 px viewport with 7 per view gives 100 px panels, and one scroll step moves exactly one
    // panel.
    const int height = std::max(1, viewport()->height() / m_perView);
    for (const Panel& panel : std::as_const(m_panels))
        panel.frame->setFixedHeight(height);
    verticalScrollBar()->setSingleStep(height);
}

void RecordPanelGrid::showCurrent(int row) {
    for (int i = 0; i < m_panels.size(); ++i)
        m_panels[i].frame->setBackgroundRole(i == row ? QPalette::AlternateBase : QPalette::Base);
    if (row >= 0 && row < m_panels.size())
        ensureWidgetVisible(m_panels[row].frame, 0, 0);
}

void RecordPanelGrid::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // Panel heights depend on the viewport height, so they are refit on each resize.
    fitPanels();
}

bool RecordPanelGrid::eventFilter(QObject* watched, QEvent* event) {
    // Only frames carry the row property; the press is not consumed and goes on to the base class.
    if (event->type() == QEvent::MouseButtonPress && m_dataset) {
        const QVariant row = watched->property(rowProperty);
        if (row.isValid())
            m_dataset->moveTo(row.toInt());
    }
    return QScrollArea::eventFilter(watched, event);
}

// Matched case-insensitively; when a field appears twice, its first slot is used.
int RecordPanelGrid::fieldSlot(const QString& field) const {
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QLabel* RecordPanelGrid::valueLabel(int row, const QString& field) const {
    const int slot = fieldSlot(field);
    // Null for a row outside the panels or a field not on them.
    if (row < 0 || row >= m_panels.size() || slot < 0)
        return nullptr;
    return m_panels[row].values[slot];
}

QString RecordPanelGrid::valueText(int row, const QString& field) const {
    const QLabel* label = valueLabel(row, field);
    return label ? label->text() : QString();
}
