/*
 * Draws a two-level column chart. rebuild groups the open dataset's rows once per opening.
 * showLevel turns the current level into one label list and one value list per series. showPage
 * builds a fresh chart for the slice of those lists that the scroll bar points at. Column clicks
 * call drillInto and the back button calls drillUp, and both rerun showLevel; categories, values
 * and hint read the same lists and pager position that showPage draws from.
 */
#include "widgets/drilldownchart.h"

#include "core/formats.h"
#include "widgets/datasetmodel.h"
#include "widgets/grouping.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <numeric>

namespace {

const int kPage = 30; // categories in sight at once

// A round step for about five value lines: 1, 2 or 5 times a power of ten.
double niceStep(double range) {
    // The only caller passes a range of at least 1, so raw is at least 0.2 and log10 stays finite.
    // Example: range 730 gives raw 146 and power 100; 1×100 is below 146, so the step is 200.
    const double raw = range / 5.0;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double factor : {1.0, 2.0, 5.0})
        if (raw <= factor * power)
            return factor * power;
    // Reached only when raw is above 5×power, e.g. raw 700 with power 100 gives 1000.
    return 10.0 * power;
}

} // namespace

DrillDownChart::DrillDownChart(QWidget* parent) : QWidget(parent) {
    m_back = new QToolButton(this);
    m_back->setText(QStringLiteral("\u25C0 Kembali"));
    m_back->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_title = new QLabel(this);
    m_view = new QChartView(this);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_pager = new QScrollBar(Qt::Horizontal, this);
    m_pager->hide();

    auto* bar = new QHBoxLayout;
    bar->addWidget(m_back);
    bar->addWidget(m_title, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_pager);

    connect(m_back, &QToolButton::clicked, this, &DrillDownChart::drillUp);
    // Each pager move redraws the page; showLevel blocks this signal while it resets the pager.
    connect(m_pager, &QScrollBar::valueChanged, this, &DrillDownChart::showPage);
}

DrillDownChart::~DrillDownChart() = default;

void DrillDownChart::setDataset(Query* dataset) {
    m_dataset = dataset;
    // Every opening and every closing regroups and returns to the first level, because rebuild
    // clears the opened group; a closed dataset leaves a chart with no series.
    connect(dataset, &Query::opened, this, &DrillDownChart::rebuild);
    connect(dataset, &Query::closed, this, &DrillDownChart::rebuild);
    rebuild();
}

void DrillDownChart::setGroupField(const QString& field, const QString& caption) {
    m_groupField = field;
    m_groupCaption = caption;
}

void DrillDownChart::setCategoryField(const QString& field) {
    m_categoryField = field;
}

void DrillDownChart::setSeries(const QStringList& fields, const QString& format) {
    m_seriesFields = fields;
    m_format = format;
}

void DrillDownChart::setValueAxisTitle(const QString& title) {
    m_axisTitle = title;
}

QChart* DrillDownChart::chart() const {
    return m_view->chart();
}

// The groups and their sums, read once per opening of the dataset.
void DrillDownChart::rebuild() {
    std::vector<int> rows;
    std::vector<GroupLevel> levels;
    std::vector<const Column*> measured;
    const bool open = m_dataset && m_dataset->isOpen();
    // Open but hidden: the grouping is skipped now and showEvent calls rebuild later; a visible
    // rebuild or a closed dataset clears the mark.
    m_stale = open && !isVisible();
    bool readable = open && !m_stale;
    const QStringList fields = QStringList(m_seriesFields) << m_groupField;
    // && short-circuits, so a missing dataset is never asked for a field; an absent series or
    // group field leaves the grouping empty.
    for (const QString& field : fields)
        readable = readable && m_dataset->fieldIndex(field) >= 0;
    if (readable) {
        rows.resize(m_dataset->recordCount());
        std::iota(rows.begin(), rows.end(), 0);
        levels.push_back({&m_dataset->column(m_dataset->fieldIndex(m_groupField)), false});
        for (const QString& field : std::as_const(m_seriesFields))
            measured.push_back(&m_dataset->column(m_dataset->fieldIndex(field)));
    }
    // When the dataset is not readable, the grouping gets no rows, levels or measures.
    m_groups = std::make_unique<Grouping>(std::move(rows), std::move(levels), std::move(measured));
    m_group.clear();
    showLevel();
}

void DrillDownChart::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_stale)
        rebuild();
}

void DrillDownChart::drillInto(const QString& group) {
    m_group = group;
    showLevel();
}

void DrillDownChart::drillUp() {
    m_group.clear();
    showLevel();
}

void DrillDownChart::showLevel() {
    m_labels.clear();
    // No level means the dataset was not readable: with zero series m_values stays empty and
    // nothing is drawn.
    const int measures = static_cast<int>(m_groups->levelCount() ? m_seriesFields.size() : 0);
    m_values.assign(measures, {});
    const Grouping::Node& root = m_groups->root();
    int opened = -1;
    for (int id : root.children) {
        // Keys are compared as cell text, so drillInto takes the group as the chart labels it; a
        // text matching no group leaves the second level without categories.
        const QString key = cellText(*m_groups->levelColumn(0), m_groups->node(id).keyRow);
        if (m_group.isEmpty()) {
            m_labels << key;
            for (int s = 0; s < measures; ++s)
                m_values[s].push_back(m_groups->stats(id, s).sum);
        } else if (key == m_group) {
            opened = id;
        }
    }
    if (opened >= 0) {
        const int category = m_dataset->fieldIndex(m_categoryField);
        std::vector<const Column*> series;
        for (const QString& field : std::as_const(m_seriesFields))
            series.push_back(&m_dataset->column(m_dataset->fieldIndex(field)));
        const Grouping::Node& n = m_groups->node(opened);
        // A node's rows are the slice [begin, end) of rows(), e.g. begin 40 and end 43 give three
        // categories.
        for (int p = n.begin; p < n.end; ++p) {
            const int row = m_groups->rows()[p];
            // Without the category field every label is empty; showPage then tells them apart with
            // zero-width spaces.
            m_labels << (category >= 0 ? cellText(m_dataset->column(category), row, m_format)
                                       : QString());
            for (int s = 0; s < measures; ++s)
                m_values[s].push_back(series[s]->number(row));
        }
    }
    m_back->setEnabled(!m_group.isEmpty());
    m_title->setText(
        m_group.isEmpty()
            ? QStringLiteral("Klik kolom sebuah %1 untuk melihat rinciannya.").arg(m_groupCaption)
            : QStringLiteral("%1 %2: %3 baris, tiap kolom satu baris dengan label %4.")
                  .arg(m_groupCaption, m_group,
                       core::formatFloat(QStringLiteral(",0"), m_labels.size()), m_categoryField));
    // Blocked so that setValue(0) draws no page before the range is final. The explicit showPage
    // below draws the page even when the value was already 0 and no signal would fire. Example: 75
    // labels give a range of 0 to 45, and the bar shows because 75 exceeds 30.
    const QSignalBlocker blocker(m_pager);
    m_pager->setRange(0, std::max(0, static_cast<int>(m_labels.size()) - kPage));
    m_pager->setPageStep(kPage);
    m_pager->setValue(0);
    m_pager->setVisible(m_labels.size() > kPage);
    showPage();
}

void DrillDownChart::showPage() {
    // A fresh chart per page: axes taken out of a chart leave their titles drawn behind.
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    // setChart gives the old chart back without deleting it, so it is deleted only after the view
    // holds the new one; its hint items, series and their connections go with it.
    QChart* previous = m_view->chart();
    m_view->setChart(chart);
    delete previous;
    const int first = m_pager->value();
    // For 75 labels at pager value 45 the page covers categories 45 to 74.
    const int last = std::min<int>(first + kPage, static_cast<int>(m_labels.size()));
    // The hint for the column pointed at, drawn in the chart itself.
    auto* hintBox = new QGraphicsRectItem(chart);
    hintBox->setBrush(palette().toolTipBase());
    hintBox->setPen(QPen(palette().color(QPalette::ToolTipText)));
    hintBox->setZValue(10);
    hintBox->hide();
    auto* hintText = new QGraphicsSimpleTextItem(hintBox);
    hintText->setBrush(palette().toolTipText());
    hintText->setPos(5, 3);
    auto* series = new QBarSeries;
    // Starting both bounds at zero keeps zero on the value axis even when every value is positive.
    double low = 0.0;
    double high = 0.0;
    for (int s = 0; s < static_cast<int>(m_values.size()); ++s) {
        auto* set = new QBarSet(m_seriesFields[s]);
        for (int i = first; i < last; ++i) {
            *set << m_values[s][i];
            low = std::min(low, m_values[s][i]);
            high = std::max(high, m_values[s][i]);
        }
        connect(set, &QBarSet::hovered, this,
                [this, s, chart, hintBox, hintText](bool status, int index) {
                    hintBox->setVisible(status);
                    if (!status)
                        return;
                    hintText->setText(hint(s, index));
                    const QRectF text = hintText->boundingRect();
                    hintBox->setRect(0, 0, text.width() + 10, text.height() + 6);
                    // The cursor goes from global to view, scene and then chart coordinates, and
                    // the box is placed 12 to its right and just above it.
                    const QPointF at = chart->mapFromScene(
                        m_view->mapToScene(m_view->mapFromGlobal(QCursor::pos())));
                    hintBox->setPos(at + QPointF(12, -hintBox->rect().height() - 4));
                });
        series->append(set);
    }
    // Queued: opening the level replaces the chart whose series is telling of the click.
    connect(
        series, &QBarSeries::clicked, this,
        [this, first](int index, QBarSet*) {
            // A click only opens a group at the first level; first turns the page index into a
            // label index, and value() gives empty text when it is out of range.
            if (m_group.isEmpty())
                drillInto(m_labels.value(first + index));
        },
        Qt::QueuedConnection);
    chart->addSeries(series);

    // An axis takes each label once: equal labels on a page get invisible distinctions.
    auto* categories = new QBarCategoryAxis;
    QStringList shown;
    for (int i = first; i < last; ++i) {
        QString label = m_labels[i];
        // Three labels "A" become "A", then "A" with one zero-width space, then "A" with two.
        while (shown.contains(label))
            label += QChar(0x200B);
        shown << label;
    }
    categories->append(shown);
    if (!m_group.isEmpty())
        categories->setLabelsAngle(-90); // a row's label stays whole beside its neighbours
    categories->setTitleText(m_group.isEmpty() ? m_groupCaption : m_groupCaption + ' ' + m_group);
    chart->addAxis(categories, Qt::AlignBottom);
    series->attachAxis(categories);

    // Value lines labelled in the chart's format, with thousands separators.
    auto* values = new QCategoryAxis;
    const double step = niceStep(std::max(1.0, high - low));
    const double bottom = std::floor(low / step) * step;
    const double top = std::max(bottom + step, std::ceil(high / step) * step);
    values->setStartValue(bottom);
    // The half step of slack keeps the top line despite rounding in the repeated additions.
    for (double v = bottom; v <= top + step / 2; v += step)
        values->append(core::formatFloat(m_format, v), v);
    values->setRange(bottom, top);
    values->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    values->setTitleText(m_axisTitle);
    chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(values);
}

QStringList DrillDownChart::categories() const {
    const int first = m_pager->value();
    // mid stops at the list's end, so the last page can hold fewer than kPage labels.
    return m_labels.mid(first, kPage);
}

QList<double> DrillDownChart::values(int series) const {
    const int first = m_pager->value();
    const int last = std::min<int>(first + kPage, static_cast<int>(m_labels.size()));
    QList<double> out;
    // series must be below the number of series shown; with an unreadable dataset there are none.
    for (int i = first; i < last; ++i)
        out << m_values[series][i];
    return out;
}

QString DrillDownChart::hint(int series, int index) const {
    // index counts from the page start, so index 2 at pager value 30 reads category 32.
    const double value = m_values[series][m_pager->value() + index];
    return m_seriesFields[series] + QStringLiteral(": ") + core::formatFloat(m_format, value);
}
