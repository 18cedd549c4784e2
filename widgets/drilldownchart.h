#pragma once

#include "data/query.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class Grouping;
class QChart;
class QChartView;
class QLabel;
class QScrollBar;
class QToolButton;

// A column chart over a dataset in two levels. First level: one category per value of the
// group field, ascending, and per series the sum of its field over the group's rows. A click
// on a group's column opens the second level: one category per row of that group, in the
// dataset's order, labelled with the category field, with the row's own values; "Kembali"
// returns. A long second level is paged by a scroll bar under the chart. Pointing at a column
// shows its value in the format as a hint; the legend names the series. Each opening of the
// dataset starts again at the first level. A hidden chart groups nothing: another window that
// opens the dataset does not wait for it, and the chart groups the rows when it is shown.
class DrillDownChart : public QWidget {
    Q_OBJECT
  public:
    explicit DrillDownChart(QWidget* parent = nullptr);
    ~DrillDownChart() override;

    // Set up once.
    void setDataset(Query* dataset);
    void setGroupField(const QString& field, const QString& caption);
    void setCategoryField(const QString& field);
    void setSeries(const QStringList& fields, const QString& format);
    void setValueAxisTitle(const QString& title);

    // The user's moves between the levels, for code and tests.
    void drillInto(const QString& group);
    void drillUp();

    // What it shows: the group opened (empty at the first level), and the categories and
    // values of the page in sight.
    QString group() const { return m_group; }
    QStringList categories() const;
    QList<double> values(int series) const;
    QString hint(int series, int index) const; // index within the page
    QChart* chart() const;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void rebuild();
    void showLevel();
    void showPage();

    QPointer<Query> m_dataset;
    QString m_groupField;
    QString m_groupCaption;
    QString m_categoryField;
    QStringList m_seriesFields;
    QString m_format;
    QString m_axisTitle;
    std::unique_ptr<Grouping> m_groups;
    bool m_stale = false; // the dataset's rows are not grouped yet: the chart was hidden
    QString m_group;
    QStringList m_labels;                      // every category of the level
    std::vector<std::vector<double>> m_values; // per series, per category
    QToolButton* m_back;
    QLabel* m_title;
    QChartView* m_view;
    QScrollBar* m_pager;
};
