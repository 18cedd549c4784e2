#pragma once

#include <QLabel>
#include <QPointer>

#include "data/query.h"

// A read-only text bound to one field of a dataset's current row: it follows the row and is
// blank while the dataset is closed or the value is NULL.
class FieldLabel : public QLabel {
    Q_OBJECT
  public:
    FieldLabel(Query* dataset, const QString& field, QWidget* parent = nullptr);

  private:
    void refresh();
    QPointer<Query> m_dataset;
    QString m_field;
};
