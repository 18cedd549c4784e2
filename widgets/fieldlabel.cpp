/*
 * Shows one field of a dataset's current row as plain, sunken text, refreshed whenever the dataset
 * opens, closes or moves to another row.
 */
#include "widgets/fieldlabel.h"

#include "widgets/datasetmodel.h"

FieldLabel::FieldLabel(Query* dataset, const QString& field, QWidget* parent)
    : QLabel(parent), m_dataset(dataset), m_field(field) {
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    setTextFormat(Qt::PlainText);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    connect(dataset, &Query::opened, this, &FieldLabel::refresh);
    connect(dataset, &Query::closed, this, &FieldLabel::refresh);
    connect(dataset, &Query::currentChanged, this, &FieldLabel::refresh);
    refresh();
}

void FieldLabel::refresh() {
    // A deleted or closed dataset, a field it lacks, or no current row (recNo below 0) all leave
    // the label empty.
    const int column = m_dataset && m_dataset->isOpen() ? m_dataset->fieldIndex(m_field) : -1;
    if (column < 0 || m_dataset->recNo() < 0) {
        clear();
        return;
    }
    setText(cellText(m_dataset->column(column), m_dataset->recNo()));
}
