/*
 * Builds a pivot table from a dataset. Each PivotAxis groups the dataset's rows into a tree by the
 * fields of its area and lays the tree out as lines. PivotData adds up each data field for every
 * pair of row and column values. PivotView paints the result with headers that stay fixed while
 * the cells scroll. PivotTable keeps the field list of each area; any change of fields, a drop, or
 * the dataset opening or closing makes rebuild() compute a fresh PivotData, relay out the view and
 * refill the four field panels, while opening or closing a value only lays an axis's lines out
 * again.
 */
#include "widgets/pivottable.h"

#include "core/formats.h"
#include "widgets/datasetmodel.h"
#include "widgets/fieldpanel.h"
#include "widgets/grouping.h"
#include "widgets/sheetexport.h"

#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <numeric>
#include <optional>
#include <unordered_map>

namespace {

// Label of each axis's last line, whose node is the root (0).
const QString kGrandTotal = QStringLiteral("Total Keseluruhan");

// Passed to core::formatFloat for labels and cells and to the sheet for number cells, so the grid
// and the export show the same figures.
const QString kNumberFormat = QStringLiteral(",0.##");

QString number(double value) {
    return core::formatFloat(kNumberFormat, value);
}

} // namespace

// One side of the table: the values of its fields as a tree, which values are open, and the
// lines (rows down the side, columns across the top) that shows.
struct PivotAxis {
    // `node` is the tree node the line shows; `total` marks the line after an open value's
    // children that carries its subtotal, and the root's grand-total line.
    struct Line {
        int node;
        bool total;
    };
    QStringList fields; // one per level
    std::unique_ptr<Grouping> tree;
    // Per node: 1 when its children are laid out, 0 when collapsed.
    std::vector<char> open;
    std::vector<Line> lines;
    std::vector<int> firstLine; // per node: its first line
    std::vector<int> lastLine;  // per node: its last line before its total
    std::vector<int> leafOfRow; // per dataset row: its innermost value

    // Only names the open dataset knows become levels, so `fields` can be shorter than `names`,
    // and fields[k] names level k. A closed or null dataset gives no levels and no rows. Every
    // node starts open unless its field is in `closed`, so toggles of single values don't survive
    // a rebuild.
    void build(const Query* dataset, const QStringList& names, const QSet<QString>& closed) {
        const bool readable = dataset && dataset->isOpen();
        std::vector<GroupLevel> levels;
        fields.clear();
        for (const QString& name : names) {
            const int index = readable ? dataset->fieldIndex(name) : -1;
            if (index < 0)
                continue;
            levels.push_back({&dataset->column(index), false});
            fields << name;
        }
        // Every dataset row, 0 to recordCount-1, takes part; nothing is filtered out.
        std::vector<int> rows(readable ? dataset->recordCount() : 0);
        std::iota(rows.begin(), rows.end(), 0);
        tree = std::make_unique<Grouping>(std::move(rows), std::move(levels),
                                          std::vector<const Column*>());
        // Entry 0, the root, stays 1; the loop sets the rest.
        open.assign(tree->nodeCount(), 1);
        for (int id = 1; id < tree->nodeCount(); ++id)
            open[id] = !closed.contains(fields[tree->node(id).level]);
        // Maps each dataset row to the leaf whose range of tree->rows() holds it; compute uses
        // both axes' maps to find the row's cell.
        leafOfRow.assign(tree->rows().size(), 0);
        for (int leaf : tree->leaves())
            for (int p = tree->node(leaf).begin; p < tree->node(leaf).end; ++p)
                leafOfRow[tree->rows()[p]] = leaf;
        layout();
    }

    // An open value with children gives its children's lines and then its own total line; a closed
    // or innermost value gives one line. Example: region A open with cities x and y, then B: lines
    // x, y, "A Total", B, grand total, with firstLine[A]=0 and lastLine[A]=1.
    void layout() {
        lines.clear();
        firstLine.assign(tree->nodeCount(), 0);
        lastLine.assign(tree->nodeCount(), -1);
        for (int child : tree->root().children)
            visit(child);
        // The grand total line always comes last, so each axis has at least one line, even with no
        // fields or rows.
        lastLine[0] = static_cast<int>(lines.size()) - 1;
        lines.push_back({0, true});
    }

    // Acts on every value of that field's level; when the field is not on this axis nothing
    // changes but the layout.
    void setLevelOpen(const QString& field, bool value) {
        for (int id = 1; id < tree->nodeCount(); ++id)
            if (fields[tree->node(id).level] == field)
                open[id] = value;
        layout();
    }

    int levels() const { return tree->levelCount(); }
    bool hasChildren(int node) const { return !tree->node(node).children.empty(); }
    // The grand total line counts as level 0, so its cell spans the whole header depth.
    int ownLevel(int line) const {
        return lines[line].node == 0 ? 0 : tree->node(lines[line].node).level;
    }
    // The node whose header cell covers `level` of `line`; -1 where the line's own cell
    // reaches over from an outer level.
    int ownerAt(int line, int level) const {
        const int own = ownLevel(line);
        if (level > own)
            return -1;
        int node = lines[line].node;
        // Climbs to the ancestor at `level`: for city x (level 1) under A, level 0 gives A and
        // level 1 gives x itself.
        while (node > 0 && tree->node(node).level > level)
            node = tree->node(node).parent;
        return node;
    }

    // Reads the value from the node's keyRow; non-null numbers are formatted like the cells,
    // anything else goes through cellText.
    QString label(int node) const {
        const Grouping::Node& n = tree->node(node);
        const Column& column = *tree->levelColumn(n.level);
        if (!column.isNull(n.keyRow) &&
            (column.type() == FieldType::Float || column.type() == FieldType::Integer))
            return number(column.number(n.keyRow));
        return cellText(column, n.keyRow);
    }
    QString lineLabel(int line) const {
        const Line& l = lines[line];
        if (l.node == 0)
            return kGrandTotal;
        return l.total ? label(l.node) + QStringLiteral(" Total") : label(l.node);
    }
    // Outermost value first: "A / x" for city x, "A Total" for A's total line.
    QString path(int line) const {
        const Line& l = lines[line];
        if (l.node == 0)
            return kGrandTotal;
        QStringList parts;
        for (int node = l.node; node > 0; node = tree->node(node).parent)
            parts.prepend(label(node));
        return parts.join(QStringLiteral(" / ")) + (l.total ? QStringLiteral(" Total") : QString());
    }

  private:
    // firstLine is taken before the children are laid out. lastLine is the last child line before
    // the total when the node is open, and the node's own single line otherwise; this is the span
    // paintAxis gives an open value's header cell.
    void visit(int id) {
        firstLine[id] = static_cast<int>(lines.size());
        const Grouping::Node& n = tree->node(id);
        if (!n.children.empty() && open[id]) {
            for (int child : n.children)
                visit(child);
            lastLine[id] = static_cast<int>(lines.size()) - 1;
            lines.push_back({id, true});
        } else {
            lastLine[id] = static_cast<int>(lines.size());
            lines.push_back({id, false});
        }
    }
};

// Both sides and the summaries of every pair of their values.
struct PivotData {
    PivotAxis rows;
    PivotAxis columns;
    QStringList names;          // the data fields the dataset has
    QStringList captions;       // of those, in order
    std::vector<char> counting; // per data field: counts rows (text) or sums (number)
    std::vector<const Column*> data;
    std::unordered_map<quint64, int> cells; // (row node, column node) -> cell
    std::vector<double> sums;               // per cell and data field
    std::vector<qint64> counts;             // rows, or values for a number field

    // Both axes must be built first, since their leafOfRow is read here. Names the dataset lacks
    // are dropped, so data field indexes follow `names`, not `wanted`. The first pass fills only
    // the cells of leaf pairs; the second adds them into their ancestors.
    void compute(const Query* dataset, const QStringList& wanted) {
        for (const QString& name : wanted) {
            const int index = dataset && dataset->isOpen() ? dataset->fieldIndex(name) : -1;
            if (index < 0)
                continue;
            const Column& column = dataset->column(index);
            // Only Float and Integer fields are summed; text, dates and any other type are
            // counted.
            const bool count =
                column.type() != FieldType::Float && column.type() != FieldType::Integer;
            data.push_back(&column);
            counting.push_back(count);
            names << name;
            captions << (count ? QStringLiteral("Jumlah baris (%1)").arg(name)
                               : QStringLiteral("Total %1").arg(name));
        }
        const std::size_t fields = data.size();
        // Both axes are built from the same dataset, so both leafOfRow vectors have one entry per
        // dataset row.
        const int rowCount = static_cast<int>(rows.leafOfRow.size());
        for (int r = 0; r < rowCount; ++r) {
            const int cell = cellOf(rows.leafOfRow[r], columns.leafOfRow[r]);
            for (std::size_t d = 0; d < fields; ++d) {
                // A counted field counts every row, null or not. A summed field skips nulls in
                // both sum and count, so a count of 0 later means that no value is there.
                if (counting[d]) {
                    ++counts[cell * fields + d];
                } else if (!data[d]->isNull(r)) {
                    sums[cell * fields + d] += data[d]->number(r);
                    ++counts[cell * fields + d];
                }
            }
        }
        // Totals: every innermost cell adds into each pair of the values above it.
        std::vector<std::pair<quint64, int>> leaves(cells.begin(), cells.end());
        // The leaf cells are copied out first because cellOf inserts into `cells` inside this
        // loop, and an insert can rehash the map and invalidate iterators over it.
        for (const auto& [key, cell] : leaves) {
            const int rowLeaf = static_cast<int>(key >> 32);
            const int columnLeaf = static_cast<int>(key & 0xffffffffU);
            // Each leaf pair adds into every pair of itself-or-ancestor row and itself-or-ancestor
            // column except itself, ending at the root on each side. Example: leaf pair (x, c1),
            // with x under A and c1 under G, adds into (x,G), (x,0), (A,c1), (A,G), (A,0), (0,c1),
            // (0,G) and (0,0).
            for (int r = rowLeaf; r >= 0; r = rows.tree->node(r).parent)
                for (int c = columnLeaf; c >= 0; c = columns.tree->node(c).parent) {
                    if (r == rowLeaf && c == columnLeaf)
                        continue;
                    const int target = cellOf(r, c);
                    for (std::size_t d = 0; d < fields; ++d) {
                        // Only the leaf's own sums are added, and each leaf pair is visited once,
                        // so each dataset row reaches each total exactly once.
                        sums[target * fields + d] += sums[cell * fields + d];
                        counts[target * fields + d] += counts[cell * fields + d];
                    }
                }
        }
    }

    // Returns empty for a field index out of range, for a pair of values no dataset row has, and
    // for a summed field whose rows were all null. A counted field gives its row count.
    std::optional<double> amount(int rowLine, int columnLine, int field) const {
        if (field < 0 || field >= static_cast<int>(data.size()))
            return {};
        const auto it = cells.find(key(rows.lines[rowLine].node, columns.lines[columnLine].node));
        if (it == cells.end())
            return {};
        // Each cell owns a block of data.size() entries; this field's entry is cell * fields +
        // field.
        const std::size_t at = it->second * data.size() + field;
        if (counting[field])
            return static_cast<double>(counts[at]);
        if (counts[at] == 0)
            return {};
        return sums[at];
    }
    QString value(int rowLine, int columnLine, int field) const {
        const std::optional<double> v = amount(rowLine, columnLine, field);
        return v ? number(*v) : QString();
    }

  private:
    // Row node in the high 32 bits, column node in the low 32; key(3, 5) is 0x0000000300000005.
    static quint64 key(int row, int column) {
        return (static_cast<quint64>(row) << 32) | static_cast<quint32>(column);
    }
    // A new pair takes the next index, cells.size() before the insert, and gets a block of zeroed
    // sums and counts, so cell n owns entries n*fields to n*fields+fields-1.
    int cellOf(int row, int column) {
        const auto [it, added] = cells.emplace(key(row, column), static_cast<int>(cells.size()));
        if (added) {
            sums.resize(sums.size() + data.size(), 0.0);
            counts.resize(counts.size() + data.size(), 0);
        }
        return it->second;
    }
};

// The table itself: row headers down the left and column headers across the top stay in
// place while the cells scroll.
class PivotView : public QAbstractScrollArea {
  public:
    // Reads the table's m_data on every paint and click, so the table must hold a PivotData before
    // the view first shows.
    explicit PivotView(PivotTable* table) : QAbstractScrollArea(table), m_table(table) {
        viewport()->setBackgroundRole(QPalette::Base);
    }

    // Run after any change to m_data or to an axis's lines. Recomputes line height, the side's
    // level bounds m_levelX and the column bounds m_colX from the current labels and values, then
    // the header height and the scroll ranges.
    void relayout() {
        const PivotData& d = data();
        const QFontMetrics fm(font());
        m_line = fm.height() + 8;
        const int pad = 14;
        const int indicator = fm.horizontalAdvance(QStringLiteral("\u25BE "));
        // Row header: one column per row field, as wide as its values.
        const int rowLevels = std::max(1, d.rows.levels());
        // Each row level is at least 48 wide, and wide enough for its field name and for every
        // value's label plus the open/close arrow.
        std::vector<int> widths(rowLevels, 48);
        for (int k = 0; k < d.rows.levels(); ++k)
            widths[k] = std::max(widths[k], fm.horizontalAdvance(d.rows.fields[k]) + pad);
        for (int id = 1; id < d.rows.tree->nodeCount(); ++id) {
            const int level = d.rows.tree->node(id).level;
            widths[level] =
                std::max(widths[level], fm.horizontalAdvance(d.rows.label(id)) + indicator + pad);
        }
        const int total = std::accumulate(widths.begin(), widths.end(), 0);
        // When the side is narrower than the grand total label, which spans every level, the
        // innermost level takes the difference.
        widths.back() += std::max(0, fm.horizontalAdvance(kGrandTotal) + pad - total);
        m_levelX.assign(1, 0);
        for (int w : widths)
            m_levelX.push_back(m_levelX.back() + std::min(w, 260));
        // Columns: one per column line and data field, as wide as its grand total.
        m_fields = std::max<int>(1, static_cast<int>(d.data.size()));
        m_colX.assign(1, 0);
        // The grand total row line, always last; its values size the columns.
        const int grand = static_cast<int>(d.rows.lines.size()) - 1;
        for (int line = 0; line < static_cast<int>(d.columns.lines.size()); ++line) {
            std::vector<int> w(m_fields, 72);
            for (int f = 0; f < m_fields; ++f) {
                // Entry c of m_colX is column line c / m_fields and data field c % m_fields;
                // captions widen columns only when several fields get their own caption row.
                w[f] = std::max(w[f], fm.horizontalAdvance(d.value(grand, line, f)) + pad);
                if (m_fields > 1)
                    w[f] = std::max(w[f], fm.horizontalAdvance(d.captions.value(f)) + pad);
            }
            const int label = fm.horizontalAdvance(d.columns.lineLabel(line)) + indicator + pad;
            const int sum = std::accumulate(w.begin(), w.end(), 0);
            // The line's label spans all its fields, so its last field takes any width still
            // missing.
            w.back() += std::max(0, label - sum);
            for (int f = 0; f < m_fields; ++f)
                m_colX.push_back(m_colX.back() + std::min(w[f], 260));
        }
        // As many header lines as the deepest open column value needs; two at least, for
        // the corner's data caption above the row fields.
        int deepest = 0;
        for (int line = 0; line < static_cast<int>(d.columns.lines.size()); ++line)
            deepest = std::max(deepest, d.columns.ownLevel(line));
        // Example: one data field and one column level give deepest 0, hence 2 levels and a 2-line
        // header, with the caption above the row field names. Two data fields give 1 level plus a
        // caption row.
        m_columnLevels = std::max(deepest + 1, m_fields > 1 ? 1 : 2);
        m_header = (m_columnLevels + (m_fields > 1 ? 1 : 0)) * m_line;
        updateScrollBars();
        viewport()->update();
    }

  protected:
    void resizeEvent(QResizeEvent* event) override {
        QAbstractScrollArea::resizeEvent(event);
        updateScrollBars();
    }
    // Every paint position is worked out from the scroll values, so any scroll only repaints.
    void scrollContentsBy(int, int) override { viewport()->update(); }

    // Paints four clipped areas: cells, column headers, row headers and the corner. Only visible
    // lines and columns are drawn. Cells follow both scroll bars, the top header only the
    // horizontal one, and the side only the vertical one.
    void paintEvent(QPaintEvent*) override {
        const PivotData& d = data();
        QPainter p(viewport());
        const int sideWidth = m_levelX.back();
        const int hs = horizontalScrollBar()->value();
        const int vs = verticalScrollBar()->value();
        const QRect body(sideWidth, m_header, viewport()->width() - sideWidth,
                         viewport()->height() - m_header);
        // lastRow is clamped to the grand total line, the last one.
        const int firstRow = vs / m_line;
        const int lastRow =
            std::min<int>(static_cast<int>(d.rows.lines.size()) - 1, (vs + body.height()) / m_line);
        // columnAt clamps to a real column, so an x past the content resolves to the last one.
        const int firstCol = columnAt(hs);
        const int lastCol = columnAt(hs + body.width());

        // Cells.
        p.setClipRect(body);
        for (int r = firstRow; r <= lastRow; ++r)
            for (int c = firstCol; c <= lastCol; ++c) {
                const QRect cell(sideWidth + m_colX[c] - hs, m_header + r * m_line - vs,
                                 m_colX[c + 1] - m_colX[c], m_line);
                // A cell is shaded as a total when its row line or its column line is a total.
                const bool total = d.rows.lines[r].total || d.columns.lines[c / m_fields].total;
                p.fillRect(cell, total ? palette().alternateBase() : palette().base());
                p.setPen(palette().color(QPalette::Midlight));
                p.drawLine(cell.topRight(), cell.bottomRight());
                p.drawLine(cell.bottomLeft(), cell.bottomRight());
                p.setPen(palette().color(QPalette::Text));
                p.drawText(cell.adjusted(4, 0, -6, 0), Qt::AlignVCenter | Qt::AlignRight,
                           d.value(r, c / m_fields, c % m_fields));
            }

        // Column headers, then the data captions under them when there are several.
        const QRect top(sideWidth, 0, body.width(), m_header);
        p.setClipRect(top);
        // Header lines are the visible column indexes divided by m_fields; a spanning cell runs
        // from its first line's first field to its last line's last field.
        paintAxis(p, d.columns, m_columnLevels, firstCol / m_fields, lastCol / m_fields, top,
                  [&](int fromLine, int toLine, int fromLevel, int toLevel) {
                      return QRect(
                          QPoint(sideWidth + m_colX[fromLine * m_fields] - hs, fromLevel * m_line),
                          QPoint(sideWidth + m_colX[(toLine + 1) * m_fields] - hs - 1,
                                 (toLevel + 1) * m_line - 1));
                  });
        if (m_fields > 1)
            for (int c = firstCol; c <= lastCol; ++c)
                paintCell(p,
                          QRect(sideWidth + m_colX[c] - hs, m_columnLevels * m_line,
                                m_colX[c + 1] - m_colX[c], m_line),
                          top, d.captions.value(c % m_fields), -1, false);

        // Row headers.
        const QRect side(0, m_header, sideWidth, body.height());
        p.setClipRect(side);
        // The side doesn't scroll sideways, so level x positions come straight from m_levelX.
        paintAxis(p, d.rows, static_cast<int>(m_levelX.size()) - 1, firstRow, lastRow, side,
                  [&](int fromLine, int toLine, int fromLevel, int toLevel) {
                      return QRect(QPoint(m_levelX[fromLevel], m_header + fromLine * m_line - vs),
                                   QPoint(m_levelX[toLevel + 1] - 1,
                                          m_header + (toLine + 1) * m_line - vs - 1));
                  });

        // Corner: the data field above, the row fields over their columns below.
        const QRect corner(0, 0, sideWidth, m_header);
        p.setClipRect(corner);
        p.fillRect(corner, palette().button());
        // The lines above the last one hold the data captions; the last line holds the row field
        // names over their columns.
        if (m_header > m_line)
            paintCell(p, QRect(0, 0, sideWidth, m_header - m_line), corner,
                      d.captions.join(QStringLiteral(", ")), -1, false);
        for (int k = 0; k < d.rows.levels(); ++k)
            paintCell(p,
                      QRect(m_levelX[k], m_header - m_line, m_levelX[k + 1] - m_levelX[k], m_line),
                      corner, d.rows.fields[k], -1, false);
    }

    // A left click on a header toggles the value whose cell was hit. Where a line's own cell spans
    // inner levels, ownerAt gives -1 and the line's node is used, so clicking "A Total" closes A.
    void mousePressEvent(QMouseEvent* event) override {
        const auto hit = headerAt(event->position().toPoint());
        if (event->button() != Qt::LeftButton || !hit)
            return;
        const PivotAxis& axis = hit->rows ? data().rows : data().columns;
        int node = axis.ownerAt(hit->line, hit->level);
        if (node < 0)
            node = axis.lines[hit->line].node;
        m_table->toggleNode(hit->rows, node);
    }

    // Saving is always offered. On a header level that a field holds, the menu also opens or
    // closes every value of that field; the level test leaves out the extra header line kept when
    // a single data field has only one column level.
    void contextMenuEvent(QContextMenuEvent* event) override {
        QMenu menu(this);
        menu.addAction(m_table->saveToExcelAction);
        const auto hit = headerAt(event->pos());
        const PivotAxis* axis = hit ? (hit->rows ? &data().rows : &data().columns) : nullptr;
        if (axis && hit->level < axis->levels()) {
            const QString field = axis->fields[hit->level];
            menu.addSeparator();
            menu.addAction(QStringLiteral("Buka semua %1").arg(field), this,
                           [this, field] { m_table->setFieldExpanded(field, true); });
            menu.addAction(QStringLiteral("Tutup semua %1").arg(field), this,
                           [this, field] { m_table->setFieldExpanded(field, false); });
        }
        menu.exec(event->globalPos());
    }

  private:
    struct Hit {
        bool rows;
        int line;
        int level;
    };

    // Read anew each time, because rebuild replaces the PivotData.
    const PivotData& data() const { return *m_table->m_data; }

    // The column whose start is the last bound at or below content x. With m_colX {0,80,160},
    // x=100 gives 1 and x=500 clamps to 1. The grand total line means at least one column exists
    // after relayout.
    int columnAt(int x) const {
        const auto it = std::upper_bound(m_colX.begin(), m_colX.end(), x);
        const int column = static_cast<int>(it - m_colX.begin()) - 1;
        return std::clamp(column, 0, static_cast<int>(m_colX.size()) - 2);
    }

    // A column header hit excludes the data caption row and yields a column line; a row header hit
    // yields a line and a level found in m_levelX. The corner and the cells give none.
    std::optional<Hit> headerAt(const QPoint& at) const {
        const int sideWidth = m_levelX.back();
        if (at.y() < m_columnLevels * m_line && at.x() >= sideWidth) {
            const int x = at.x() - sideWidth + horizontalScrollBar()->value();
            if (x >= m_colX.back())
                return std::nullopt;
            return Hit{false, columnAt(x) / m_fields, at.y() / m_line};
        }
        if (at.y() >= m_header && at.x() < sideWidth) {
            const int line = (at.y() - m_header + verticalScrollBar()->value()) / m_line;
            if (line >= static_cast<int>(data().rows.lines.size()))
                return std::nullopt;
            const auto it = std::upper_bound(m_levelX.begin(), m_levelX.end(), at.x());
            return Hit{true, line, static_cast<int>(it - m_levelX.begin()) - 1};
        }
        return std::nullopt;
    }

    // The header cells of lines [first, last] of one side; an outer value's cell spans the
    // lines of its inner values and is painted once.
    template <typename CellRect>
    void paintAxis(QPainter& p, const PivotAxis& axis, int levels, int first, int last,
                   const QRect& area, CellRect cellRect) const {
        // At a line's own level, its cell spans down to the last header level, with a closed arrow
        // when it has children and none for totals. At an outer level, the owning value's cell is
        // painted once, at the first visible line it covers, from its firstLine to its lastLine
        // even where those lie out of sight.
        for (int k = 0; k < levels; ++k)
            for (int i = first; i <= last; ++i) {
                const int owner = axis.ownerAt(i, k);
                if (owner < 0)
                    continue;
                if (k == axis.ownLevel(i)) {
                    const bool total = axis.lines[i].total;
                    paintCell(p, cellRect(i, i, k, levels - 1), area, axis.lineLabel(i),
                              !total && axis.hasChildren(owner) ? 0 : -1, total);
                } else if (i == first || axis.ownerAt(i - 1, k) != owner) {
                    paintCell(p, cellRect(axis.firstLine[owner], axis.lastLine[owner], k, k), area,
                              axis.label(owner), 1, false);
                }
            }
    }

    // A header cell; its text stays in sight while the cell is partly scrolled away.
    // `state`: -1 no children, 0 closed, 1 open.
    void paintCell(QPainter& p, const QRect& rect, const QRect& area, const QString& text,
                   int state, bool total) const {
        const QColor face = palette().color(QPalette::Button);
        // Total header cells are drawn a shade darker than the others.
        p.fillRect(rect, total ? face.darker(108) : face);
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(rect.topRight(), rect.bottomRight());
        p.drawLine(rect.bottomLeft(), rect.bottomRight());
        // Text goes in the top m_line of the part of the cell inside `area`, so a tall span that
        // is scrolled half away keeps its label at the visible top.
        const QRect seen = rect.intersected(area);
        const QString shown =
            state < 0 ? text
                      : (state ? QStringLiteral("\u25BE ") : QStringLiteral("\u25B8 ")) + text;
        p.setPen(palette().color(QPalette::ButtonText));
        const QRect line(seen.left() + 5, seen.top(), seen.width() - 8, m_line);
        p.drawText(line, Qt::AlignVCenter | Qt::AlignLeft,
                   fontMetrics().elidedText(shown, Qt::ElideRight, line.width()));
    }

    // Each range is the content size less the visible space beside the fixed side and header, and
    // 0 when everything fits.
    void updateScrollBars() {
        const int width = viewport()->width() - m_levelX.back();
        const int height = viewport()->height() - m_header;
        horizontalScrollBar()->setRange(0, std::max(0, m_colX.back() - width));
        horizontalScrollBar()->setPageStep(std::max(1, width));
        horizontalScrollBar()->setSingleStep(40);
        const int lines = static_cast<int>(data().rows.lines.size());
        verticalScrollBar()->setRange(0, std::max(0, lines * m_line - height));
        verticalScrollBar()->setPageStep(std::max(1, height));
        verticalScrollBar()->setSingleStep(m_line);
    }

    PivotTable* m_table;
    int m_line = 20;
    // Columns per column line: the number of data fields, at least 1.
    int m_fields = 1;
    int m_columnLevels = 1;
    int m_header = 20;
    // Left edges of the side's levels plus a last entry, the side's width.
    std::vector<int> m_levelX{0, 0};
    // Column bounds in content coordinates, one column per column line and data field.
    std::vector<int> m_colX{0};
};

PivotTable::PivotTable(QWidget* parent) : QWidget(parent) {
    // One field list per area, indexed by Area.
    m_areas = {{}, {}, {}, {}};
    const QStringList titles{QStringLiteral("Data"), QStringLiteral("Kolom"),
                             QStringLiteral("Baris"), QStringLiteral("Field lain")};
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // One panel per area, placed two by two; titles are indexed by area.
    for (int area = DataArea; area <= SpareArea; ++area) {
        auto* panel =
            new FieldPanel(this, titles[area], QStringLiteral("seret field ke sini"), this);
        // Queued, so the panel's own drop handling returns before rebuild replaces its buttons.
        connect(
            panel, &FieldPanel::fieldDropped, this,
            [this, area](int key, int position) { dropped(Area(area), key, position); },
            Qt::QueuedConnection);
        // A field dragged out of any panel goes to the spare area and stays known to the table.
        connect(
            panel, &FieldPanel::fieldDraggedOut, this,
            [this](int key) { moveField(m_names[key], SpareArea); }, Qt::QueuedConnection);
        layout->addWidget(panel, area / 2, area % 2);
        m_panels << panel;
    }
    m_view = new PivotView(this);
    layout->addWidget(m_view, 2, 0, 1, 2);
    layout->setRowStretch(2, 1);
    // Keeps m_data non-null from the start, for the view; rebuild below replaces it.
    m_data = std::make_unique<PivotData>();
    saveToExcelAction = makeSaveToExcelAction(
        this, [this](const QString& file, const SpreadsheetWriter::Progress& progress) {
            return saveToExcel(file, progress);
        });
    rebuild();
}

PivotTable::~PivotTable() = default;

// Every open and close rebuilds the table. While the dataset is closed, the axes have no levels
// and no rows, so only an empty grand total shows.
void PivotTable::setDataset(Query* dataset) {
    m_dataset = dataset;
    connect(dataset, &Query::opened, this, &PivotTable::rebuild);
    connect(dataset, &Query::closed, this, &PivotTable::rebuild);
    rebuild();
}

// The panels' field keys are indexes into m_names, data fields first. The spare area starts empty,
// and m_closed is kept.
void PivotTable::setFields(const QStringList& data, const QStringList& columns,
                           const QStringList& rows) {
    m_areas = {data, columns, rows, {}};
    m_names = data + columns + rows;
    rebuild();
}

// Names not given to setFields are ignored. The field leaves whatever area held it, and a position
// below 0 or past the end appends. Everything is recomputed, sums included.
void PivotTable::moveField(const QString& field, Area area, int position) {
    if (!m_names.contains(field))
        return;
    for (QStringList& fields : m_areas)
        fields.removeAll(field);
    QStringList& target = m_areas[area];
    target.insert(position < 0 || position > target.size() ? target.size() : position, field);
    rebuild();
}

QStringList PivotTable::fields(Area area) const {
    return m_areas[area];
}

// Stored in m_closed so later rebuilds close the same levels. It is applied to both axes, as
// either may hold the field. Only the lines are laid out again; nothing is recounted.
void PivotTable::setFieldExpanded(const QString& field, bool expanded) {
    if (expanded)
        m_closed.remove(field);
    else
        m_closed.insert(field);
    m_data->rows.setLevelOpen(field, expanded);
    m_data->columns.setLevelOpen(field, expanded);
    m_view->relayout();
}

void PivotTable::toggleLine(bool rows, int line) {
    toggleNode(rows, (rows ? m_data->rows : m_data->columns).lines[line].node);
}

// Ignores the grand total (node 0) and values without children. Flips only this one value; a
// rebuild sets it back from m_closed. Sums stay as they are.
void PivotTable::toggleNode(bool rows, int node) {
    PivotAxis& axis = rows ? m_data->rows : m_data->columns;
    if (node <= 0 || !axis.hasChildren(node))
        return;
    axis.open[node] ^= 1;
    axis.layout();
    m_view->relayout();
}

// One path per row line, in display order; the last one is the grand total.
QStringList PivotTable::rowLabels() const {
    QStringList out;
    for (int i = 0; i < static_cast<int>(m_data->rows.lines.size()); ++i)
        out << m_data->rows.path(i);
    return out;
}

QStringList PivotTable::columnLabels() const {
    QStringList out;
    for (int i = 0; i < static_cast<int>(m_data->columns.lines.size()); ++i)
        out << m_data->columns.path(i);
    return out;
}

// `row` and `column` are line indexes; the text is empty wherever amount has no value.
QString PivotTable::valueText(int row, int column, int dataField) const {
    return m_data->value(row, column, dataField);
}

QString PivotTable::dataCaption(int dataField) const {
    return m_data->captions.value(dataField);
}

// Builds a new PivotData and swaps it in whole. The axes come before compute, which reads their
// leafOfRow. The panels are refilled after the swap, since data captions come from the new data.
void PivotTable::rebuild() {
    auto data = std::make_unique<PivotData>();
    data->rows.build(m_dataset, m_areas[RowArea], m_closed);
    data->columns.build(m_dataset, m_areas[ColumnArea], m_closed);
    data->compute(m_dataset, m_areas[DataArea]);
    m_data = std::move(data);
    m_view->relayout();
    showFields();
}

// Each button's key is the field's index in m_names. Data area buttons show the computed caption
// when the dataset has the field; all others show the name.
void PivotTable::showFields() {
    for (int area = DataArea; area <= SpareArea; ++area) {
        QList<FieldPanel::Field> fields;
        for (const QString& name : std::as_const(m_areas[area])) {
            const int data = area == DataArea ? m_data->names.indexOf(name) : -1;
            const QString caption = data >= 0 ? m_data->captions[data] : name;
            fields << FieldPanel::Field{static_cast<int>(m_names.indexOf(name)), caption};
        }
        m_panels[area]->setFields(fields);
    }
}

// Within the same area, a later slot drops by one, because moveField removes the field first.
// Example: [a,b,c] with a dropped at 2 gives 1, then [b,a,c].
void PivotTable::dropped(Area area, int key, int position) {
    const QString& field = m_names[key];
    const int existing = m_areas[area].indexOf(field);
    moveField(field, area, existing >= 0 && position > existing ? position - 1 : position);
}

// Writes the lines as laid out, with a closed value as a single line: one column per row level,
// then one per column line and data field. Each row line becomes one sheet row of raw numbers.
// Returns false on cancel, otherwise what commit returns.
bool PivotTable::saveToExcel(const QString& file, const SpreadsheetWriter::Progress& progress) {
    const PivotData& d = *m_data;
    const int fields = static_cast<int>(d.data.size());
    const int levels = std::max(1, d.rows.levels());
    QList<SheetColumn> columns;
    for (int level = 0; level < levels; ++level)
        columns << SheetColumn{d.rows.fields.value(level), 120};
    for (int line = 0; line < static_cast<int>(d.columns.lines.size()); ++line)
        for (int field = 0; field < fields; ++field)
            columns << SheetColumn{
                d.columns.path(line) +
                    (fields > 1 ? QStringLiteral(" - ") + d.captions[field] : QString()),
                110};
    SpreadsheetWriter sheet(file, window()->windowTitle());
    // A single data field's caption goes in the headings instead of in each column title.
    if (fields == 1)
        sheet.setHeadings({d.captions[0]});
    sheet.setColumns(columns);
    // Progress is counted in row lines.
    sheet.setProgress(progress, static_cast<qint64>(d.rows.lines.size()));
    for (int line = 0; line < static_cast<int>(d.rows.lines.size()); ++line) {
        const int node = d.rows.lines[line].node;
        const bool total = node == 0 || d.rows.lines[line].total;
        // Each row field's value on every line, so the sheet sorts and filters as a list.
        QStringList labels(levels);
        // Each level gets the line's own value and its outer values, and inner levels stay empty:
        // line x under A gives ["A","x"], and A's total gives ["A Total",""].
        if (node == 0)
            labels[0] = kGrandTotal;
        for (int n = node; n > 0; n = d.rows.tree->node(n).parent)
            labels[d.rows.tree->node(n).level] = d.rows.label(n);
        if (node > 0 && d.rows.lines[line].total)
            labels[d.rows.tree->node(node).level] += QStringLiteral(" Total");
        sheet.beginRow(0, total);
        for (const QString& label : std::as_const(labels))
            sheet.addText(label);
        for (int column = 0; column < static_cast<int>(d.columns.lines.size()); ++column)
            for (int field = 0; field < fields; ++field) {
                // A missing amount becomes an empty cell, so a sum over all-null rows is blank,
                // not 0.
                const std::optional<double> value = d.amount(line, column, field);
                if (value)
                    sheet.addNumber(*value, kNumberFormat);
                else
                    sheet.addEmpty();
            }
        // Checked once per row line.
        if (sheet.cancelled())
            return false;
    }
    return sheet.commit();
}
