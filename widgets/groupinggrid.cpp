/*
 * Shows a dataset as a grid whose rows can be filtered, sorted and grouped, with group and footer
 * summaries and a spreadsheet export. GroupingModel filters the dataset's rows through the
 * header's filter fields, sorts them and hands them to a Grouping, then serves group rows and data
 * rows as a tree. GridHeader, GroupView, FooterBar and a FieldPanel draw and edit it. Every change
 * to levels, sort, filters or summaries ends in GroupingModel::rebuild, whose model reset makes
 * showGrouping refresh the panel, hidden columns, sort arrow, filter fields and footer. Grid and
 * dataset follow each other's current row, with m_syncing stopping the echo.
 */
#include "widgets/groupinggrid.h"

#include "core/formats.h"
#include "core/keys.h"
#include "widgets/fieldpanel.h"
#include "widgets/grouping.h"
#include "widgets/sheetexport.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace {

// Pixels by which each grouping level steps a group row's arrow and text to the right.
const int kGroupIndent = 18;

// A column with no header shows its field name.
QString caption(const GridColumn& column) {
    return column.header.isEmpty() ? column.field : column.header;
}

// One column's filter as the user typed it.
class RowFilter {
  public:
    // Works out once which test passes() runs, so the work per row stays small. The tests are
    // tried in this order: a day, a numeric comparison, a byte search, then the shown text.
    RowFilter(const Column& column, const QString& format, const QString& text)
        : m_column(column), m_format(format), m_text(text.trimmed()) {
        const bool number =
            column.type() == FieldType::Float || column.type() == FieldType::Integer;
        // On number columns, an operator before a number compares: "<> 1 000" drops its spaces and
        // compares with 1000. The operand is read in the user's locale, then in the C locale. If
        // neither reads it, the filter stays a text search, so ">abc" looks for that text.
        static const QRegularExpression comparison(QStringLiteral("^(<=|>=|<>|=|<|>)\\s*(.+)$"));
        const QRegularExpressionMatch match = comparison.match(m_text);
        if (number && match.hasMatch()) {
            bool ok = false;
            const QString operand = match.captured(2).remove(' ');
            m_operand = QLocale().toDouble(operand, &ok);
            if (!ok)
                m_operand = QLocale::c().toDouble(operand, &ok);
            if (ok)
                m_comparison = match.captured(1);
        }
        // The byte search needs a text column with only ASCII typed. The needle is lowercased
        // once, and each cell byte is lowered as it is compared.
        bool ascii = column.type() == FieldType::Text;
        for (QChar c : m_text)
            ascii = ascii && c.unicode() < 128;
        if (ascii)
            m_asciiNeedle = m_text.toLatin1().toLower();
        m_byBytes = ascii;
        // A date typed in any of the users' forms picks out that day, whatever form the
        // column shows its dates in; other text matches the date as shown ("2026-12").
        if (isDate(column.type()))
            m_day = core::parseTypedDate(m_text);
    }

    static bool isDate(FieldType type) {
        return type == FieldType::Date || type == FieldType::DateTime;
    }

    bool passes(int row) const {
        // A date filter that reads as a day matches only that day, and never a NULL cell.
        if (m_day.isValid())
            return !m_column.isNull(row) && m_column.date(row) == m_day;
        if (!m_comparison.isEmpty()) {
            // NULL cells fail every comparison, "<>" included.
            if (m_column.isNull(row))
                return false;
            const double v = m_column.number(row);
            if (m_comparison == QLatin1String("="))
                return v == m_operand;
            if (m_comparison == QLatin1String("<>"))
                return v != m_operand;
            if (m_comparison == QLatin1String("<"))
                return v < m_operand;
            if (m_comparison == QLatin1String("<="))
                return v <= m_operand;
            if (m_comparison == QLatin1String(">"))
                return v > m_operand;
            return v >= m_operand;
        }
        if (m_byBytes) {
            // Text column, plain letters typed: search the raw bytes without making strings.
            if (m_column.isNull(row))
                return false;
            int length = 0;
            const char* data = m_column.bytes(row, &length);
            const int size = static_cast<int>(m_asciiNeedle.size());
            // Tries every start position that leaves room for the needle, so "ab" is found in
            // "xAB" at position 1. A cell shorter than the needle never matches.
            for (int i = 0; i + size <= length; ++i) {
                int j = 0;
                while (j < size &&
                       static_cast<char>(std::tolower(static_cast<unsigned char>(data[i + j]))) ==
                           m_asciiNeedle[j])
                    ++j;
                if (j == size)
                    return true;
            }
            return false;
        }
        // Dates not typed as a day, numbers without an operator, and text with non-ASCII letters
        // are searched in the cell's shown text, built with the column's display format.
        return cellText(m_column, row, m_format).contains(m_text, Qt::CaseInsensitive);
    }

  private:
    const Column& m_column;
    QString m_format;
    QString m_text;
    QString m_comparison;
    double m_operand = 0.0;
    QByteArray m_asciiNeedle;
    bool m_byBytes = false;
    QDate m_day;
};

} // namespace

// The grid's rows: the dataset's rows filtered, sorted and grouped. Group rows carry the
// title and summaries; data rows read their cells from the dataset's columns.
class GroupingModel : public QAbstractItemModel {
  public:
    // A grouping level names a grid column, not a dataset field.
    struct Level {
        int column;
        bool descending;
    };

    explicit GroupingModel(QObject* parent) : QAbstractItemModel(parent) {}

    // Every column starts with an empty filter. The model rebuilds now and again on each opening
    // and closing of the dataset.
    void setDataset(Query* dataset, const QList<GridColumn>& columns) {
        m_dataset = dataset;
        m_columns = columns;
        m_filters = QStringList();
        for (int i = 0; i < columns.size(); ++i)
            m_filters << QString();
        connect(dataset, &Query::opened, this, &GroupingModel::rebuild);
        connect(dataset, &Query::closed, this, &GroupingModel::rebuild);
        rebuild();
    }
    Query* dataset() const { return m_dataset; }
    const QList<GridColumn>& columns() const { return m_columns; }
    // The grid column of a field, matched without regard to case. The first match wins; -1 when
    // none matches.
    int columnOf(const QString& field) const {
        for (int i = 0; i < m_columns.size(); ++i)
            if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }

    // Shown in each group's title, and written under each group in the export.
    QList<SummaryItem> groupItems;
    int groupOrderItem = -1; // the group summary (a sum) that orders the groups; -1: their values
    QList<SummaryItem> footerItems;
    // The grouping levels, outermost first.
    QList<Level> levels;
    // The plain sort's grid column, -1 for none. A grouped column's direction is kept in its level
    // instead.
    int sortColumn = -1;
    bool sortDescending = false;

    int levelOfColumn(int column) const {
        for (int i = 0; i < levels.size(); ++i)
            if (levels[i].column == column)
                return i;
        return -1;
    }
    const QStringList& filters() const { return m_filters; }
    // Any filter holding more than blanks counts.
    bool isFiltered() const {
        for (const QString& filter : m_filters)
            if (!filter.trimmed().isEmpty())
                return true;
        return false;
    }
    // Every rebuild makes m_grouping, and setDataset rebuilds, so this may be read once a dataset
    // has been set.
    const Grouping& grouping() const { return *m_grouping; }
    // True when the column holds dates and its filter has the shape of a date but is no day
    // of the calendar ("31/02/2026", "12/13/2026").
    bool filterIsNoDate(int column) const {
        static const QRegularExpression shape(QStringLiteral(
            "^(\\d{1,2}[/.-]\\d{1,2}([/.-](\\d{2}|\\d{4}))?|\\d{4}-\\d{1,2}-\\d{1,2})$"));
        // m_field is empty before the first rebuild, hence the size check before fieldColumn.
        const Column* c = column < static_cast<int>(m_field.size()) ? fieldColumn(column) : nullptr;
        const QString text = m_filters.value(column).trimmed();
        return c && (c->type() == FieldType::Date || c->type() == FieldType::DateTime) &&
               shape.match(text).hasMatch() && !core::parseTypedDate(text).isValid();
    }
    // The dataset's column under grid column `column`; null when the dataset lacks it.
    const Column* fieldColumn(int column) const {
        // Needs column below m_field's size.
        return m_field[column] >= 0 ? &m_dataset->column(m_field[column]) : nullptr;
    }
    // Group values come from a group's node; footer values come from the root, node 0.
    std::optional<double> groupValue(int node, int item) const {
        return value(node, item, groupItems, m_groupMeasure);
    }
    std::optional<double> footerValue(int item) const {
        return value(0, item, footerItems, m_footerMeasure);
    }
    void setFilters(const QStringList& filters) { m_filters = filters; }

    void rebuild() {
        // The reset starts before any member changes. m_positionOf is dropped because every
        // position may move; indexOfRow makes it again.
        beginResetModel();
        m_positionOf.clear();
        m_field.clear();
        m_levelColumn.clear();
        const bool open = m_dataset && m_dataset->isOpen();
        // Field indexes are looked up afresh, as a new opening may bring other columns. A closed
        // dataset maps every column to -1.
        for (const GridColumn& c : std::as_const(m_columns))
            m_field.push_back(open ? m_dataset->fieldIndex(c.field) : -1);
        std::vector<int> rows;
        std::vector<GroupLevel> grouping;
        std::vector<const Column*> measured;
        int orderBy = -1;
        // Summaries measure nothing until the dataset has columns again: the indexes of an
        // earlier opening would point past the empty grouping of a closed one.
        m_groupMeasure.assign(groupItems.size(), -1);
        m_footerMeasure.assign(footerItems.size(), -1);
        if (open) {
            rows = filteredRows();
            // The stable sort runs before grouping, which keeps this order inside each innermost
            // group. A sort column the dataset lacks leaves the filtered order.
            if (sortColumn >= 0 && m_field[sortColumn] >= 0)
                sortRows(rows, m_dataset->column(m_field[sortColumn]), sortDescending);
            for (const Level& level : std::as_const(levels)) {
                // Levels on fields the dataset lacks are skipped. m_levelColumn therefore maps
                // each Grouping level to its grid column and may be shorter than levels.
                if (m_field[level.column] < 0)
                    continue;
                grouping.push_back({&m_dataset->column(m_field[level.column]), level.descending});
                m_levelColumn.push_back(level.column);
            }
            // Group and footer summaries share one measured list, so each field is measured once.
            m_groupMeasure = measures(groupItems, measured);
            m_footerMeasure = measures(footerItems, measured);
            // The ordering summary's measured column orders the groups. A count or a missing field
            // gives -1, which orders by key.
            if (groupOrderItem >= 0)
                orderBy = m_groupMeasure[groupOrderItem];
        }
        // A closed dataset gets an empty Grouping with no levels, so the views show no rows while
        // grouping() stays readable.
        m_grouping = std::make_unique<Grouping>(std::move(rows), std::move(grouping),
                                                std::move(measured), orderBy);
        endResetModel();
    }

    // Index ids: a group as (node << 1) | 1, a data row as its position << 1.
    static bool isGroup(const QModelIndex& index) {
        return index.isValid() && (index.internalId() & 1);
    }
    int nodeOf(const QModelIndex& index) const {
        // An invalid index stands for the root, node 0. A data row has no node (-1), so index()
        // and rowCount() give nothing under it.
        if (!index.isValid())
            return 0;
        return isGroup(index) ? static_cast<int>(index.internalId() >> 1) : -1;
    }
    int datasetRow(const QModelIndex& index) const {
        if (!index.isValid() || isGroup(index))
            return -1;
        return m_grouping->rows()[index.internalId() >> 1];
    }
    int levelOf(const QModelIndex& index) const { return m_grouping->node(nodeOf(index)).level; }

    QModelIndex indexOfRow(int row) {
        // The map from dataset row to position is made on first use after each rebuild, with -1
        // for rows the filters left out.
        if (m_positionOf.empty() && m_dataset && m_dataset->isOpen()) {
            m_positionOf.assign(m_dataset->recordCount(), -1);
            const std::vector<int>& rows = m_grouping->rows();
            for (int p = 0; p < static_cast<int>(rows.size()); ++p)
                m_positionOf[rows[p]] = p;
        }
        if (row < 0 || row >= static_cast<int>(m_positionOf.size()) || m_positionOf[row] < 0)
            return {};
        const int position = m_positionOf[row];
        // The row number counts within the leaf: position 7 in a leaf beginning at 5 is row 2
        // under that leaf, in column 0.
        const int leaf = m_grouping->leafAt(position);
        return createIndex(position - m_grouping->node(leaf).begin, 0,
                           static_cast<quintptr>(position) << 1);
    }

    // "HEADER : value".
    QString groupHeading(int node) const {
        const Grouping::Node& n = m_grouping->node(node);
        const GridColumn& column = m_columns[m_levelColumn[n.level]];
        return caption(column) + QStringLiteral(" : ") +
               cellText(*m_grouping->levelColumn(n.level), n.keyRow, column.displayFormat);
    }
    // "HEADER : value (summary, summary, ...)", or for a hint the summaries one a line.
    QString groupTitle(int node, bool lines = false) const {
        QString title = groupHeading(node);
        QStringList parts;
        for (int i = 0; i < groupItems.size(); ++i) {
            // Summaries without a value give empty text and are left out.
            const QString text =
                summaryText(groupItems[i], value(node, i, groupItems, m_groupMeasure));
            if (!text.isEmpty())
                parts << text;
        }
        if (lines)
            return (QStringList{title} + parts).join('\n');
        if (!parts.isEmpty())
            title += QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + ')';
        return title;
    }

    QStringList footerTexts() const {
        QStringList out;
        for (int i = 0; i < footerItems.size(); ++i)
            out << summaryText(footerItems[i], value(0, i, footerItems, m_footerMeasure));
        return out;
    }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override {
        const int node = nodeOf(parent);
        if (node < 0 || row < 0 || column < 0 || column >= columnCount())
            return {};
        // Under a node with children the rows are its child groups; under an innermost group they
        // are its data rows. In a leaf beginning at 10, row 3 is position 13 with id 26.
        const Grouping::Node& n = m_grouping->node(node);
        if (!n.children.empty()) {
            if (row >= static_cast<int>(n.children.size()))
                return {};
            return createIndex(row, column, (static_cast<quintptr>(n.children[row]) << 1) | 1);
        }
        if (row >= n.end - n.begin)
            return {};
        return createIndex(row, column, static_cast<quintptr>(n.begin + row) << 1);
    }

    QModelIndex parent(const QModelIndex& index) const override {
        if (!index.isValid())
            return {};
        // A group's parent comes from its node; a data row's parent is the leaf holding its
        // position. The root, and so the rows of an ungrouped grid, hang from the invalid index. A
        // parent's row is its indexInParent, and its column is 0.
        const int position = static_cast<int>(index.internalId() >> 1);
        const int node =
            isGroup(index) ? m_grouping->node(position).parent : m_grouping->leafAt(position);
        if (node <= 0)
            return {};
        return createIndex(m_grouping->node(node).indexInParent, 0,
                           (static_cast<quintptr>(node) << 1) | 1);
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        const int node = nodeOf(parent);
        // Only column 0 has children, as tree views expect. Data rows have none.
        if (node < 0 || parent.column() > 0)
            return 0;
        const Grouping::Node& n = m_grouping->node(node);
        return n.children.empty() ? n.end - n.begin : static_cast<int>(n.children.size());
    }

    int columnCount(const QModelIndex& = {}) const override {
        return static_cast<int>(m_columns.size());
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid())
            return Qt::NoItemFlags;
        const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        return isGroup(index) ? flags : flags | Qt::ItemNeverHasChildren;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid())
            return {};
        if (isGroup(index)) {
            // A group row shows its title in column 0 only, since GroupView draws it across the
            // full width. Its tooltip lists the summaries one to a line.
            if (role == Qt::DisplayRole && index.column() == 0)
                return groupTitle(nodeOf(index));
            if (role == Qt::ToolTipRole)
                return groupTitle(nodeOf(index), true);
            return {};
        }
        const int field = m_field[index.column()];
        const Column* column = field >= 0 ? &m_dataset->column(field) : nullptr;
        // A grid column whose field the dataset lacks shows empty cells.
        if (role == Qt::DisplayRole)
            return column ? cellText(*column, datasetRow(index),
                                     m_columns[index.column()].displayFormat)
                          : QString();
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(cellAlignment(m_columns[index.column()], column));
        return {};
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < m_columns.size())
            return caption(m_columns[section]);
        return QAbstractItemModel::headerData(section, orientation, role);
    }

  private:
    std::vector<int> filteredRows() const {
        // Filters that are blank, or on fields the dataset lacks, are left out. A row stays only
        // if all the others pass, and once one fails the later ones are not run.
        std::vector<RowFilter> active;
        for (int i = 0; i < m_columns.size(); ++i)
            if (!m_filters[i].trimmed().isEmpty() && m_field[i] >= 0)
                active.emplace_back(m_dataset->column(m_field[i]), m_columns[i].displayFormat,
                                    m_filters[i]);
        const int count = m_dataset->recordCount();
        std::vector<int> rows;
        rows.reserve(count);
        for (int row = 0; row < count; ++row) {
            bool keep = true;
            for (const RowFilter& filter : active)
                keep = keep && filter.passes(row);
            if (keep)
                rows.push_back(row);
        }
        return rows;
    }

    // Each summary's measured column (shared between summaries of one field); -1 for counts
    // and fields the dataset lacks.
    std::vector<int> measures(const QList<SummaryItem>& items,
                              std::vector<const Column*>& measured) const {
        std::vector<int> out;
        for (const SummaryItem& item : items) {
            const int field =
                item.kind == SummaryKind::Count ? -1 : m_dataset->fieldIndex(item.field);
            if (field < 0) {
                out.push_back(-1);
                continue;
            }
            const Column* column = &m_dataset->column(field);
            // Summaries on one field share an index: a sum and an average of one field get the
            // same measured column.
            const auto it = std::find(measured.begin(), measured.end(), column);
            out.push_back(static_cast<int>(it - measured.begin()));
            if (it == measured.end())
                measured.push_back(column);
        }
        return out;
    }

    std::optional<double> value(int node, int item, const QList<SummaryItem>& items,
                                const std::vector<int>& measure) const {
        // An item past the end of the measure list measures nothing.
        return summaryValue(*m_grouping, node, items[item].kind,
                            item < static_cast<int>(measure.size()) ? measure[item] : -1);
    }

    QPointer<Query> m_dataset;
    QList<GridColumn> m_columns;
    QStringList m_filters;
    std::vector<int> m_field;       // dataset field per grid column, -1 when absent
    std::vector<int> m_levelColumn; // grid column per grouping level
    std::vector<int> m_groupMeasure;
    std::vector<int> m_footerMeasure;
    std::unique_ptr<Grouping> m_grouping;
    std::vector<int> m_positionOf; // dataset row -> position, made when first needed
};

// The column headers: a click sorts, a drag moves the column or groups by it (dropped on the
// grouping panel); under each caption an edit field filters the column.
class GridHeader : public QHeaderView {
  public:
    explicit GridHeader(GroupingGrid* grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid) {
        setHighlightSections(false);
        setStretchLastSection(true);
        setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // Drops land on the viewport, where the header takes its own column drags back to move
        // sections.
        viewport()->setAcceptDrops(true);
        // Each keystroke restarts a 300 ms single-shot timer, so the filters are applied once
        // typing pauses rather than on every key.
        m_typing.setSingleShot(true);
        m_typing.setInterval(300);
        QObject::connect(&m_typing, &QTimer::timeout, grid, [grid] { grid->applyFilterEditors(); });
        // The editors follow every resize, move and change in the number of sections; a move also
        // redoes the Tab order.
        QObject::connect(this, &QHeaderView::sectionResized, this, [this] { placeEditors(); });
        QObject::connect(this, &QHeaderView::sectionMoved, this, [this] {
            placeEditors();
            orderEditors();
        });
        QObject::connect(this, &QHeaderView::sectionCountChanged, this, [this] { placeEditors(); });
    }

    QString filterText(int column) const {
        // placeEditors makes the editors lazily, so a column without one yet reads as unfiltered.
        return column < static_cast<int>(m_editors.size()) ? m_editors[column]->text() : QString();
    }
    // Marks a filter typed as a date that is no day of the calendar, and says why in its tip.
    void markUnreadableDate(int column, bool unreadable) {
        if (column >= static_cast<int>(m_editors.size()))
            return;
        QLineEdit* editor = m_editors[column];
        QPalette palette = editor->palette();
        palette.setColor(QPalette::Text,
                         unreadable ? Qt::red : this->palette().color(QPalette::Text));
        editor->setPalette(palette);
        editor->setToolTip(unreadable ? QStringLiteral("\"%1\" bukan tanggal yang dikenali: kolom "
                                                       "ini disaring menurut teks yang tampil. %2")
                                            .arg(editor->text().trimmed(), core::typedDateHint())
                                      : filterTip());
    }
    static QString filterTip() {
        return QStringLiteral(
            "Saring: baris yang memuat teks ini; pada kolom angka juga =, <>, <, <=, >, >=; pada "
            "kolom tanggal juga 13/12/2026, 13-12-2026, 13/12 atau 2026-12-13");
    }

    void setFilterText(int column, const QString& text) {
        // placeEditors runs first so the editor exists. Signals are blocked so that setting the
        // text neither starts the timer nor applies the filters; the caller rebuilds itself.
        placeEditors();
        const QSignalBlocker blocker(m_editors[column]);
        m_editors[column]->setText(text);
    }

    void placeEditors() {
        // Makes an editor for each new section and never removes any. The Tab order is redone only
        // when some were added.
        const size_t made = m_editors.size();
        while (static_cast<int>(m_editors.size()) < count()) {
            auto* editor = new QLineEdit(viewport());
            editor->installEventFilter(this);
            editor->setPlaceholderText(QStringLiteral("filter"));
            editor->setToolTip(filterTip());
            editor->setFrame(false);
            QObject::connect(editor, &QLineEdit::textChanged, &m_typing,
                             qOverload<>(&QTimer::start));
            // Return applies at once and stops the pending timer, so the same filters are not
            // applied again later.
            QObject::connect(editor, &QLineEdit::returnPressed, m_grid, [this] {
                m_typing.stop();
                m_grid->applyFilterEditors();
            });
            // Escape is handed two things: a test, whether the editor holds text, and an action
            // that clears the editor and applies the filters at once.
            escapeTakesBackFirst(
                editor, [editor] { return !editor->text().isEmpty(); },
                [this, editor] {
                    editor->clear();
                    m_typing.stop();
                    m_grid->applyFilterEditors();
                });
            m_editors.push_back(editor);
        }
        if (m_editors.size() != made)
            orderEditors();
        // The editors fill a strip along the header's bottom edge, inset by one pixel within each
        // section. Editors of hidden sections, and those beyond the section count, are hidden.
        const int top = height() - editorHeight();
        for (int i = 0; i < static_cast<int>(m_editors.size()); ++i) {
            QLineEdit* editor = m_editors[i];
            if (i >= count() || isSectionHidden(i)) {
                editor->hide();
                continue;
            }
            editor->setGeometry(sectionViewportPosition(i) + 1, top + 1, sectionSize(i) - 2,
                                editorHeight() - 2);
            editor->show();
        }
    }

  protected:
    // A filter reached by Tab is scrolled into view: typing into one off screen would empty
    // the grid with no filter text to be seen.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) {
            const auto at = std::find(m_editors.begin(), m_editors.end(), watched);
            if (at != m_editors.end())
                scrollToSection(static_cast<int>(at - m_editors.begin()));
        }
        // The focus event is only observed and is passed on.
        return QHeaderView::eventFilter(watched, event);
    }

    QSize sizeHint() const override {
        // The header's height includes the filter strip below the captions.
        QSize size = QHeaderView::sizeHint();
        size.rheight() += editorHeight();
        return size;
    }
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override {
        // Captions are painted above the strip, leaving the strip to the editors.
        QHeaderView::paintSection(painter, rect.adjusted(0, 0, 0, -editorHeight()), logical);
    }
    void updateGeometries() override {
        // Whenever the header's geometry is updated, the editors are moved to match.
        QHeaderView::updateGeometries();
        placeEditors();
    }

    void mousePressEvent(QMouseEvent* event) override {
        const QPoint at = event->position().toPoint();
        // Left presses on a caption, off any resize grip and above the filter strip, are held back
        // to tell a click from a drag. Everything else, resizing included, goes to QHeaderView.
        // Since the held presses never reach QHeaderView, sorting comes only from headerClicked.
        if (event->button() != Qt::LeftButton || onHandle(at.x()) ||
            at.y() >= height() - editorHeight() || logicalIndexAt(at.x()) < 0) {
            QHeaderView::mousePressEvent(event);
            return;
        }
        m_pressed = logicalIndexAt(at.x());
        m_pressAt = at;
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (m_pressed < 0) {
            QHeaderView::mouseMoveEvent(event);
            return;
        }
        if ((event->position().toPoint() - m_pressAt).manhattanLength() <
            QApplication::startDragDistance())
            return;
        // Past the drag distance the press becomes a drag of the logical column, with the grid as
        // owner and this header as source.
        const int column = m_pressed;
        m_pressed = -1;
        const QRect section(sectionViewportPosition(column), 0, sectionSize(column),
                            height() - editorHeight());
        // The picture is the caption without its filter field. The header takes the drop back to
        // move the column; the grouping panel takes it to group by that column.
        fielddrag::run(this, {m_grid, this, column}, viewport()->grab(section));
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (m_pressed < 0) {
            QHeaderView::mouseReleaseEvent(event);
            return;
        }
        const int column = m_pressed;
        m_pressed = -1;
        // A click is a press and a release over the same section, and it sorts through the grid.
        if (logicalIndexAt(event->position().toPoint().x()) == column)
            m_grid->headerClicked(column);
    }

    // Only the header's own columns are dropped here, to move them.
    void dragEnterEvent(QDragEnterEvent* event) override { acceptOwn(event); }
    void dragMoveEvent(QDragMoveEvent* event) override { acceptOwn(event); }
    void dropEvent(QDropEvent* event) override {
        const fielddrag::Payload payload = fielddrag::read(event->mimeData(), m_grid);
        if (payload.source != this) {
            event->ignore();
            return;
        }
        event->acceptProposedAction();
        // The target is the visual slot under the cursor, or the last slot when the cursor is past
        // every section.
        int to = visualIndexAt(event->position().toPoint().x());
        if (to < 0)
            to = count() - 1;
        moveSection(visualIndex(payload.key), to);
    }

  private:
    // One line of text plus a small margin.
    int editorHeight() const { return fontMetrics().height() + 8; }
    // Tab goes from the rows to the filters, left to right as the columns stand.
    void orderEditors() {
        QWidget* previous = m_grid->view();
        for (int visual = 0; visual < count(); ++visual) {
            QLineEdit* editor = m_editors[logicalIndex(visual)];
            QWidget::setTabOrder(previous, editor);
            previous = editor;
        }
    }
    // Brings a section wholly into view. A section from 500 to 620, in a 400-pixel viewport
    // scrolled to 0, sets the bar to min(500, 220) = 220, aligning the section's right edge. A
    // section left of the view has its left edge aligned instead.
    void scrollToSection(int logical) {
        QScrollBar* bar = m_grid->view()->horizontalScrollBar();
        const int left = sectionPosition(logical);
        const int right = left + sectionSize(logical);
        if (left < bar->value())
            bar->setValue(left);
        else if (right > bar->value() + viewport()->width())
            bar->setValue(std::min(left, right - viewport()->width()));
    }
    // Presses near a section's edges belong to QHeaderView's resizing. With a grip of 4 and a
    // section from 100 to 180, x from 100 to 103 counts (except on the first visual section), and
    // so does x from 176 on.
    bool onHandle(int x) const {
        const int logical = logicalIndexAt(x);
        if (logical < 0)
            return false;
        const int start = sectionViewportPosition(logical);
        const int grip = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
        return (x - start < grip && visualIndex(logical) > 0) ||
               start + sectionSize(logical) - x <= grip;
    }
    void acceptOwn(QDropEvent* event) {
        if (fielddrag::read(event->mimeData(), m_grid).source == this)
            event->acceptProposedAction();
        else
            event->ignore();
    }

    GroupingGrid* m_grid;
    std::vector<QLineEdit*> m_editors;
    QTimer m_typing;
    int m_pressed = -1;
    QPoint m_pressAt;
};

namespace {

// The rows: group rows drawn across the whole width, opened and closed by a click.
class GroupView : public QTreeView {
  public:
    GroupView(GroupingModel* model, QWidget* parent) : QTreeView(parent), m_model(model) {
        setUniformRowHeights(true);
        setRootIsDecorated(false);
        setAllColumnsShowFocus(true);
        setAlternatingRowColors(true);
        // One row is selected at a time, and cells are never edited.
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        // A single click already toggles a group (see mousePressEvent), so a double-click does not
        // toggle it as well.
        setExpandsOnDoubleClick(false);
        // Data rows keep their columns' full width; only group rows step in by level.
        setIndentation(0);
        // The header's offset is the scroll bar's value in pixels (a filter is scrolled to).
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    }

    QAction* saveAction = nullptr; // first in the context menu

  protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override {
        // Data rows are drawn as usual.
        if (!GroupingModel::isGroup(index)) {
            QTreeView::drawRow(painter, option, index);
            return;
        }
        // A group row spans the viewport whatever the columns. When selected it takes the
        // highlight colour, otherwise the button colour, with a line below it.
        const QRect row(0, option.rect.y(), viewport()->width(), option.rect.height());
        const bool current = selectionModel()->isRowSelected(index.row(), index.parent());
        painter->fillRect(row, current ? palette().highlight() : palette().button());
        painter->setPen(palette().color(QPalette::Mid));
        painter->drawLine(row.bottomLeft(), row.bottomRight());
        // The arrow steps in 18 pixels per level and moves with the horizontal scroll through the
        // header's offset. Level 2 starts 36 pixels in, less the offset.
        const int left = -header()->offset() + m_model->levelOf(index) * kGroupIndent;
        QStyleOption branch;
        branch.initFrom(this);
        branch.rect = QRect(left, row.y(), kGroupIndent, row.height());
        branch.state = QStyle::State_Children | QStyle::State_Item;
        if (isExpanded(index))
            branch.state |= QStyle::State_Open;
        style()->drawPrimitive(QStyle::PE_IndicatorBranch, &branch, painter, this);
        painter->setPen(
            palette().color(current ? QPalette::HighlightedText : QPalette::ButtonText));
        const QRect text = row.adjusted(left + kGroupIndent + 2, 0, -4, 0);
        // The title is elided on the right to fit the room beside the arrow.
        painter->drawText(
            text, Qt::AlignVCenter | Qt::AlignLeft,
            fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, text.width()));
    }

    void mousePressEvent(QMouseEvent* event) override {
        const QModelIndex index = indexAt(event->position().toPoint());
        // A left click on a group row makes it current and opens or closes it. The click never
        // reaches QTreeView.
        if (event->button() == Qt::LeftButton && GroupingModel::isGroup(index)) {
            setCurrentIndex(index);
            setExpanded(index, !isExpanded(index));
            return;
        }
        QTreeView::mousePressEvent(event);
    }

    void contextMenuEvent(QContextMenuEvent* event) override {
        QMenu menu(this);
        menu.addAction(saveAction);
        menu.addSeparator();
        // Opening and closing all groups is offered only while the grid is grouped.
        const bool grouped = !m_model->levels.isEmpty();
        menu.addAction(QStringLiteral("Buka semua kelompok"), this, &QTreeView::expandAll)
            ->setEnabled(grouped);
        menu.addAction(QStringLiteral("Tutup semua kelompok"), this, &QTreeView::collapseAll)
            ->setEnabled(grouped);
        menu.exec(event->globalPos());
    }

  private:
    GroupingModel* m_model;
};

} // namespace

// The footer row: each footer total under its column, the others from the left edge.
class FooterBar : public QWidget {
  public:
    FooterBar(GroupingModel* model, QTreeView* view, QWidget* parent)
        : QWidget(parent), m_model(model), m_view(view) {
        QFont bold = font();
        bold.setBold(true);
        setFont(bold);
    }
    // One line of the bold font plus a margin.
    QSize sizeHint() const override { return {200, fontMetrics().height() + 10}; }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette().button());
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(rect().topLeft(), rect().topRight());
        painter.setPen(palette().color(QPalette::ButtonText));
        QStringList texts = m_model->footerTexts();
        const QHeaderView* header = m_view->header();
        // base is where the view's viewport starts, so section positions turn into footer x
        // positions.
        const int base = m_view->viewport()->mapTo(m_view, QPoint(0, 0)).x();
        // The free totals in a line from the left, then each column's total ending at its
        // column's right edge, moved right where it would cover the one before.
        int next = 6;
        // Totals of the rows a filter leaves are not the whole list's: said first, in red.
        if (m_model->isFiltered()) {
            const QString note = GroupingGrid::filteredNote();
            const int width = fontMetrics().horizontalAdvance(note);
            painter.save();
            painter.setPen(Qt::red);
            painter.drawText(QRect(next, 0, width, height()), Qt::AlignVCenter, note);
            painter.restore();
            next += width + 28;
        }
        std::vector<std::pair<int, int>> attached; // right edge, item
        for (int i = 0; i < texts.size(); ++i) {
            // An item whose column names no grid column, or names a hidden one such as a grouped
            // column, is not drawn.
            const int column = m_model->columnOf(m_model->footerItems[i].column);
            if (m_model->footerItems[i].column.isEmpty()) {
                const int width = fontMetrics().horizontalAdvance(texts[i]);
                painter.drawText(QRect(next, 0, width, height()), Qt::AlignVCenter, texts[i]);
                next += width + 28;
            } else if (column >= 0 && !header->isSectionHidden(column)) {
                // A total under a column scrolled out of sight stays at the right edge.
                attached.emplace_back(std::min(base + header->sectionViewportPosition(column) +
                                                   header->sectionSize(column),
                                               width()) -
                                          4,
                                      i);
            }
        }
        // Attached totals are laid out from the leftmost column edge to the rightmost.
        std::sort(attached.begin(), attached.end());
        for (const auto& [right, i] : attached) {
            const int width = fontMetrics().horizontalAdvance(texts[i]);
            // A total is right-aligned to its edge unless that would overlap the one before. With
            // next at 150, a text 80 wide ending at 200 starts at 150 instead of 120, and next
            // moves to 246.
            const int left = std::max(right - width, next);
            painter.drawText(QRect(left, 0, width, height()), Qt::AlignVCenter, texts[i]);
            next = left + width + 16;
        }
    }

  private:
    GroupingModel* m_model;
    QTreeView* m_view;
};

GroupingGrid::GroupingGrid(QWidget* parent) : QWidget(parent) {
    m_model = new GroupingModel(this);
    // The grid is the panel's owner. The header's drags carry the grid as owner too, so the panel
    // accepts columns from the header.
    m_panel = new FieldPanel(
        this, {},
        QStringLiteral("Seret judul kolom ke sini untuk mengelompokkan menurut kolom itu"), this);
    m_view = new GroupView(m_model, this);
    m_header = new GridHeader(this);
    m_view->setHeader(m_header);
    m_view->setModel(m_model);
    // After setHeader, which turns both off for a view that does not sort by itself.
    m_header->setSectionsClickable(true);
    m_header->setSortIndicatorShown(true);
    m_footer = new FooterBar(m_model, m_view, this);
    // Hidden until showGrouping finds footer items or a filter.
    m_footer->hide();
    saveToExcelAction = makeSaveToExcelAction(
        this, [this](const QString& file, const SpreadsheetWriter::Progress& progress) {
            return saveToExcel(file, progress);
        });
    // m_view was made as a GroupView just above, so the cast holds.
    static_cast<GroupView*>(m_view)->saveAction = saveToExcelAction;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_panel);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);

    // Queued: the panel's buttons are rebuilt only after the drag that moved them has ended.
    connect(m_panel, &FieldPanel::fieldDropped, this, &GroupingGrid::panelDropped,
            Qt::QueuedConnection);
    // The panel's keys are grid columns, turned back into field names here.
    connect(
        m_panel, &FieldPanel::fieldDraggedOut, this,
        [this](int column) { ungroup(m_model->columns()[column].field); }, Qt::QueuedConnection);
    connect(m_panel, &FieldPanel::fieldClicked, this, &GroupingGrid::toggleGroupOrder,
            Qt::QueuedConnection);
    // showGrouping runs after every rebuild and every column move.
    connect(m_model, &QAbstractItemModel::modelReset, this, &GroupingGrid::showGrouping);
    connect(m_header, &QHeaderView::sectionMoved, this, &GroupingGrid::showGrouping);
    auto repaintFooter = [this] { m_footer->update(); };
    // Footer totals follow their columns as they are resized or scrolled.
    connect(m_header, &QHeaderView::sectionResized, m_footer, repaintFooter);
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, repaintFooter);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // Group rows have no dataset row and move nothing. m_syncing keeps followDataset's
                // own selection changes from moving the dataset back, and stops the dataset's
                // currentChanged from starting a new follow.
                const int row = m_model->datasetRow(current);
                if (m_syncing || row < 0)
                    return;
                m_syncing = true;
                m_model->dataset()->moveTo(row);
                m_syncing = false;
            });
}

GroupingGrid::~GroupingGrid() = default;

void GroupingGrid::setDataset(Query* dataset, const QList<GridColumn>& columns) {
    // Each opening brings rows of its own to fit (before the model shows them).
    connect(dataset, &Query::opened, this, [this] { m_fitted = false; });
    m_model->setDataset(dataset, columns);
    // Columns given a width take it here; fitColumns leaves them alone.
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].width > 0)
            m_header->resizeSection(i, columns[i].width);
    // The dataset moves in bursts (a print walks every row): follow once they settle.
    connect(dataset, &Query::currentChanged, this, [this] {
        if (m_syncing || m_followPending)
            return;
        // A burst of currentChanged signals queues a single follow for the next turn of the event
        // loop.
        m_followPending = true;
        QTimer::singleShot(0, this, [this] { settleFollow(); });
    });
}

void GroupingGrid::settleFollow() {
    // When the follow has already been done, for one by selectedRow, the queued call finds nothing
    // to do.
    if (!m_followPending)
        return;
    m_followPending = false;
    followDataset();
}

int GroupingGrid::selectedRow() {
    settleFollow(); // what the screen shows once it has caught up with the dataset
    const QModelIndex current = m_view->currentIndex();
    // -1 when there is no current row or it is not selected; a group row also gives -1 through
    // datasetRow.
    if (!current.isValid() || !m_view->selectionModel()->isSelected(current))
        return -1;
    return m_model->datasetRow(current);
}

void GroupingGrid::setGroupSummaries(const QList<SummaryItem>& items, int orderBy) {
    m_model->groupItems = items;
    // orderBy indexes items: the group summary whose sum orders the groups, or -1 to order them by
    // key.
    m_model->groupOrderItem = orderBy;
    m_model->rebuild();
}

void GroupingGrid::setFooterSummaries(const QList<SummaryItem>& items) {
    m_model->footerItems = items;
    m_model->rebuild();
}

QAbstractItemModel* GroupingGrid::model() const {
    return m_model;
}

QStringList GroupingGrid::footerTexts() const {
    return m_model->footerTexts();
}

int GroupingGrid::columnOf(const QString& field) const {
    return m_model->columnOf(field);
}

void GroupingGrid::groupBy(const QString& field, int level) {
    const int column = columnOf(field);
    if (column < 0)
        return;
    // A column already grouped moves to the new level and keeps its direction. A column that was
    // the plain sort column becomes a level in that sort's direction, and the plain sort ends.
    bool descending = false;
    const int existing = m_model->levelOfColumn(column);
    if (existing >= 0) {
        descending = m_model->levels.takeAt(existing).descending;
    } else if (m_model->sortColumn == column) {
        descending = m_model->sortDescending;
        m_model->sortColumn = -1;
    }
    const int size = static_cast<int>(m_model->levels.size());
    // level counts among the levels left after takeAt. A level out of range, or -1, appends.
    m_model->levels.insert(level < 0 || level > size ? size : level, {column, descending});
    m_model->rebuild();
}

void GroupingGrid::ungroup(const QString& field) {
    // A field not in the grid gives column -1, which is no level.
    const int level = m_model->levelOfColumn(columnOf(field));
    if (level < 0)
        return;
    m_model->levels.removeAt(level);
    m_model->rebuild();
}

QStringList GroupingGrid::groupFields() const {
    QStringList out;
    for (const GroupingModel::Level& level : std::as_const(m_model->levels))
        out << m_model->columns()[level.column].field;
    return out;
}

void GroupingGrid::sortBy(const QString& field, Qt::SortOrder order) {
    const int column = columnOf(field);
    if (column < 0)
        return;
    const int level = m_model->levelOfColumn(column);
    // A grouped column's direction is its level's; any other column becomes the plain sort column.
    if (level >= 0) {
        m_model->levels[level].descending = order == Qt::DescendingOrder;
    } else {
        m_model->sortColumn = column;
        m_model->sortDescending = order == Qt::DescendingOrder;
    }
    m_model->rebuild();
}

void GroupingGrid::setFilter(const QString& field, const QString& text) {
    const int column = columnOf(field);
    if (column < 0)
        return;
    // The editor shows the text without applying it; the filters are set and the model rebuilt
    // here directly.
    m_header->setFilterText(column, text);
    QStringList filters = m_model->filters();
    filters[column] = text;
    m_model->setFilters(filters);
    m_model->rebuild();
}

bool GroupingGrid::isFiltered() const {
    return m_model->isFiltered();
}

void GroupingGrid::clearFiltersAndSort() {
    QStringList filters;
    for (int i = 0; i < m_model->columnCount(); ++i) {
        m_header->setFilterText(i, QString());
        filters << QString();
    }
    m_model->setFilters(filters);
    // Grouping levels and their directions stay as they are.
    m_model->sortColumn = -1;
    m_model->rebuild();
}

void GroupingGrid::clearEveryFilterAndSort() {
    // Reaches every grid in the application, shown or not.
    for (QWidget* widget : QApplication::allWidgets())
        if (auto* grid = qobject_cast<GroupingGrid*>(widget))
            grid->clearFiltersAndSort();
}

void GroupingGrid::applyFilterEditors() {
    QStringList filters;
    for (int i = 0; i < m_model->columnCount(); ++i)
        filters << m_header->filterText(i);
    // Unchanged filters skip the rebuild, so Return pressed after the timer has fired rebuilds
    // nothing.
    if (filters == m_model->filters())
        return;
    m_model->setFilters(filters);
    m_model->rebuild();
}

void GroupingGrid::headerClicked(int column) {
    const bool again = m_model->sortColumn == column;
    // The first click on a column sorts ascending, the next on the same column sorts descending,
    // and the next ascending again.
    sortBy(m_model->columns()[column].field,
           again && !m_model->sortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void GroupingGrid::panelDropped(int column, int position) {
    const int existing = m_model->levelOfColumn(column);
    // The drop position counts the dragged button itself, so a level moved to the right loses one.
    // With levels A, B, C, dropping A after C gives position 3, taken as 2, and the levels become
    // B, C, A. A column new to the panel keeps its position.
    groupBy(m_model->columns()[column].field,
            existing >= 0 && position > existing ? position - 1 : position);
}

void GroupingGrid::toggleGroupOrder(int column) {
    const int level = m_model->levelOfColumn(column);
    if (level < 0)
        return;
    // A click on a panel button flips that level's direction.
    sortBy(m_model->columns()[column].field,
           m_model->levels[level].descending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// After every rebuild and column move: grouped columns leave the grid for the panel, the
// sort indicator, the filter fields and the footer follow.
void GroupingGrid::showGrouping() {
    // Each button's arrow points the way the header's sort arrow does for that direction.
    QList<FieldPanel::Field> fields;
    for (const GroupingModel::Level& level : std::as_const(m_model->levels))
        fields << FieldPanel::Field{
            level.column,
            caption(m_model->columns()[level.column]) +
                (level.descending ? QStringLiteral(" \u25B2") : QStringLiteral(" \u25BC"))};
    m_panel->setFields(fields);
    // Grouped columns leave the grid; their values show in the group titles instead.
    for (int i = 0; i < m_model->columnCount(); ++i)
        m_view->setColumnHidden(i, m_model->levelOfColumn(i) >= 0);
    // The header shows only the plain sort. Grouped columns show their direction on their panel
    // buttons.
    if (m_model->sortColumn >= 0)
        m_header->setSortIndicator(m_model->sortColumn, m_model->sortDescending
                                                            ? Qt::DescendingOrder
                                                            : Qt::AscendingOrder);
    else
        m_header->setSortIndicator(-1, Qt::AscendingOrder);
    fitColumns();
    m_header->placeEditors();
    // Date filters that read as no calendar day turn red; the others get the normal colour and tip
    // back.
    for (int i = 0; i < m_model->columnCount(); ++i)
        m_header->markUnreadableDate(i, m_model->filterIsNoDate(i));
    // The footer also shows while filtered, to carry the note that its totals cover only the rows
    // left.
    m_footer->setVisible(!m_model->footerItems.isEmpty() || m_model->isFiltered());
    m_footer->update();
}

void GroupingGrid::followDataset() {
    Query* dataset = m_model->dataset();
    // With no open dataset or no current row, the view stays as it is.
    if (!dataset || !dataset->isOpen() || dataset->recNo() < 0)
        return;
    QModelIndex index = m_model->indexOfRow(dataset->recNo());
    if (!index.isValid())
        return; // filtered out
    // Stop at the outermost closed group: following the dataset opens nothing.
    QModelIndexList chain;
    // The chain runs outermost first, so the first closed group found is the outermost one.
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        chain.prepend(p);
    for (const QModelIndex& group : std::as_const(chain))
        if (!m_view->isExpanded(group)) {
            index = group;
            break;
        }
    // The selection moves with m_syncing set, so currentRowChanged does not move the dataset back.
    m_syncing = true;
    m_view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
    m_view->scrollTo(index);
    m_syncing = false;
}

// The rows of a number column holding its smallest and its largest value: the widest texts
// are among theirs. -1 when every cell is empty.
namespace {
std::pair<int, int> extremeRows(const Column& column) {
    int low = -1;
    int high = -1;
    double lowest = 0.0;
    double highest = 0.0;
    for (int row = 0; row < column.rowCount(); ++row) {
        if (column.isNull(row))
            continue;
        const double value = column.number(row);
        // Strict comparisons keep the first row met among equal values.
        if (low < 0 || value < lowest) {
            low = row;
            lowest = value;
        }
        if (high < 0 || value > highest) {
            high = row;
            highest = value;
        }
    }
    return {low, high};
}
} // namespace

// Columns without a set width fit their header and their texts when the rows of an opening
// first arrive. A number column is as wide as its widest value over every row, so no amount is
// cut; a text column fits the first rows, up to a limit. A later opening only widens a column
// for its new rows: what the user widened stays.
void GroupingGrid::fitColumns() {
    Query* dataset = m_model->dataset();
    // Fits once per opening. An empty dataset leaves m_fitted false, so the first rebuild that
    // brings rows does the fitting.
    if (m_fitted || !dataset || !dataset->isOpen() || dataset->isEmpty())
        return;
    m_fitted = true;
    // Only the grid's first fit sets widths outright; later fits only widen.
    const bool again = std::exchange(m_everFitted, true);
    auto resize = [&](int section, int width) {
        m_header->resizeSection(section,
                                again ? std::max(width, m_header->sectionSize(section)) : width);
    };
    const QFontMetrics cells(m_view->font());
    const QFontMetrics headers(m_header->font());
    // Text columns are measured over the first 200 rows at most.
    const int rows = std::min(dataset->recordCount(), 200);
    const QList<GridColumn>& columns = m_model->columns();
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].width > 0)
            continue;
        int width = headers.horizontalAdvance(caption(columns[i])) + 28; // and the sort arrow
        const int field = dataset->fieldIndex(columns[i].field);
        // A field the dataset lacks fits its caption only.
        if (field < 0) {
            resize(i, width);
            continue;
        }
        const Column& column = dataset->column(field);
        // Each measured text gets 14 pixels of room, and an empty row (-1) measures nothing.
        auto fit = [&](int row) {
            if (row >= 0)
                width = std::max(
                    width,
                    cells.horizontalAdvance(cellText(column, row, columns[i].displayFormat)) + 14);
        };
        if (column.type() == FieldType::Float || column.type() == FieldType::Integer) {
            const auto [low, high] = extremeRows(column);
            fit(low);
            fit(high);
            resize(i, width);
            continue;
        }
        for (int row = 0; row < rows; ++row)
            fit(row);
        // A text column is capped at 320 pixels.
        resize(i, std::min(width, 320));
    }
}

namespace {

// Where a grid's summaries go in a spreadsheet: each under its column (the one it is attached
// to, else its field's), several on one column in rows of their own below each other; one
// whose column is not shown takes the first free cell of the first row. Rows of item indexes
// (-1: an empty cell), as wide as the shown columns.
QList<QList<int>> summaryRows(const QList<SummaryItem>& items, const QList<int>& shown,
                              const std::function<int(const QString&)>& columnOf) {
    QList<QList<int>> rows;
    // At least one cell wide, so loose items have a place even with no column shown.
    const int width = std::max(1, static_cast<int>(shown.size()));
    auto place = [&](int row, int at, int item) {
        while (rows.size() <= row)
            rows << QList<int>(width, -1);
        rows[row][at] = item;
    };
    QList<int> loose;
    for (int i = 0; i < items.size(); ++i) {
        // An attached column wins over the item's own field. The name is looked up as a grid
        // column, then among the shown ones.
        const int at = static_cast<int>(
            shown.indexOf(columnOf(items[i].column.isEmpty() ? items[i].field : items[i].column)));
        if (at < 0) {
            loose << i;
            continue;
        }
        int row = 0;
        // The item takes the first row whose cell under that column is still free, so three items
        // on one column fill rows 0, 1 and 2.
        while (row < rows.size() && rows[row][at] >= 0)
            ++row;
        place(row, at, i);
    }
    for (int item : std::as_const(loose)) {
        // Loose items take free cells of the first row from the left; with no rows yet, they start
        // one at cell 0. With three shown columns, a sum under the second and a loose count give a
        // first row of count, sum, empty.
        const int at = rows.isEmpty() ? 0 : static_cast<int>(rows[0].indexOf(-1));
        if (at >= 0)
            place(0, at, item);
        else // every cell of the first row taken: a row of its own
            place(static_cast<int>(rows.size()), 0, item);
    }
    return rows;
}

// A column that holds summaries is widened to show their texts whole.
void widenForSummaries(QList<SheetColumn>& columns, const QList<QList<int>>& rows,
                       const QList<SummaryItem>& items) {
    // A rough width from the format's length: the bare ",0.##" has 5 characters and asks for (5 +
    // 16) * 7 = 147 pixels.
    for (const QList<int>& row : rows)
        for (int at = 0; at < row.size(); ++at)
            if (row[at] >= 0)
                columns[at].pixels =
                    std::max(columns[at].pixels,
                             static_cast<int>(summaryFormat(items[row[at]]).size() + 16) * 7);
}

} // namespace

bool GroupingGrid::saveToExcel(const QString& file, const SpreadsheetWriter::Progress& progress) {
    applyFilterEditors(); // what is typed in a filter field counts, as on screen
    const Grouping& grouping = m_model->grouping();
    const QList<GridColumn>& columns = m_model->columns();
    const QList<int> shown = shownColumns(m_header);
    SpreadsheetWriter sheet(file, window()->windowTitle());
    // Progress runs over every data row and every group heading, the root having no heading.
    sheet.setProgress(progress,
                      static_cast<qint64>(grouping.rows().size()) + grouping.nodeCount() - 1);
    sheet.groupRowsAbove();
    const int dataLevel = grouping.levelCount();
    QList<SheetColumn> sheetColumnList = sheetColumns(m_header, m_model);
    if (sheetColumnList.isEmpty())
        sheetColumnList << SheetColumn{{}, 200}; // for the group headings
    const auto columnOf = [this](const QString& field) { return m_model->columnOf(field); };
    // Group summary rows exist only when the grid is grouped.
    const QList<QList<int>> groupRows =
        dataLevel > 0 ? summaryRows(m_model->groupItems, shown, columnOf) : QList<QList<int>>();
    const QList<QList<int>> footerRows = summaryRows(m_model->footerItems, shown, columnOf);
    widenForSummaries(sheetColumnList, groupRows, m_model->groupItems);
    widenForSummaries(sheetColumnList, footerRows, m_model->footerItems);
    sheet.setColumns(sheetColumnList);
    // Summaries as numbers in their display format, so that they read as on screen and add up.
    auto writeSummaries = [&](const QList<QList<int>>& rows, int level,
                              const QList<SummaryItem>& items,
                              const std::function<std::optional<double>(int)>& value) {
        // Each row of item indexes becomes one sheet row at the given level. A cell with no item,
        // or an item with no value, stays empty.
        for (const QList<int>& row : rows) {
            sheet.beginRow(level, true);
            for (int item : row) {
                const std::optional<double> v = item >= 0 ? value(item) : std::nullopt;
                if (v)
                    sheet.addNumber(*v, summaryFormat(items[item]));
                else
                    sheet.addEmpty();
            }
        }
    };
    // A group: its heading, its rows or subgroups, then its footer with its summaries.
    std::function<bool(int)> writeNode = [&](int id) {
        const Grouping::Node& node = grouping.node(id);
        // The root, node 0, writes no heading and no group summaries; the footer follows it
        // instead.
        if (id != 0) {
            sheet.beginRow(node.level, true);
            sheet.addText(m_model->groupHeading(id));
            // A cancel is checked after each heading and each data row, and false passes up the
            // recursion.
            if (sheet.cancelled())
                return false;
        }
        for (int child : node.children)
            if (!writeNode(child))
                return false;
        // Data rows go one level below the innermost groups, in the shown column order. A column
        // whose field the dataset lacks gives empty cells.
        if (node.children.empty())
            for (int position = node.begin; position < node.end; ++position) {
                const int row = grouping.rows()[position];
                sheet.beginRow(dataLevel);
                for (int column : shown) {
                    const Column* field = m_model->fieldColumn(column);
                    if (field)
                        addDatasetCell(sheet, *field, row, columns[column].displayFormat);
                    else
                        sheet.addEmpty();
                }
                if (sheet.cancelled())
                    return false;
            }
        if (id != 0)
            writeSummaries(groupRows, node.level, m_model->groupItems,
                           [&](int item) { return m_model->groupValue(id, item); });
        return true;
    };
    // A cancelled export returns false without committing the sheet.
    if (!writeNode(0))
        return false;
    writeSummaries(footerRows, 0, m_model->footerItems,
                   [&](int item) { return m_model->footerValue(item); });
    return sheet.commit();
}
