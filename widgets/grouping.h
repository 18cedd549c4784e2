#pragma once

#include "data/column.h"

#include <QString>
#include <optional>
#include <vector>

// Sums, extremes and the number of values of one measured column over a set of rows. NULL
// cells carry no value and are left out.
struct ColumnStats {
    double sum = 0.0;
    double min = 0.0;
    double max = 0.0;
    qint64 values = 0;
};

// One level of grouping: the column whose values form the groups, and the direction in which
// the groups of that level are ordered.
struct GroupLevel {
    const Column* column = nullptr;
    bool descending = false;
};

// Rows arranged into groups, level after level, with the statistics of the measured columns
// per group. Works on the compact columns directly (hashing raw cells, summing raw numbers),
// so two million rows group in a fraction of a second.
class Grouping {
  public:
    struct Node {
        int level = -1;  // -1 for the root (all rows), 0 for the outermost groups
        int parent = -1; // -1 for the root
        int indexInParent = 0;
        int keyRow = -1; // a row of the group: its cell in the level's column is the group's key
        int begin = 0;   // the group's rows are rows()[begin, end)
        int end = 0;
        std::vector<int> children; // child groups in display order; none on the innermost level
    };

    // `rows` keep their order inside each innermost group. Sibling groups are ordered by the
    // sum of measured column `orderBy` (-1: by their key), ties by key, in their level's
    // direction; NULL keys come first in ascending order.
    Grouping(std::vector<int> rows, std::vector<GroupLevel> levels,
             std::vector<const Column*> measured, int orderBy = -1);

    const std::vector<int>& rows() const { return m_rows; }
    int levelCount() const { return static_cast<int>(m_levels.size()); }
    const Column* levelColumn(int level) const { return m_levels[level].column; }
    const Node& root() const { return m_nodes.front(); }
    const Node& node(int id) const { return m_nodes[id]; }
    int nodeCount() const { return static_cast<int>(m_nodes.size()); }
    int rowCount(int id) const { return m_nodes[id].end - m_nodes[id].begin; }
    const ColumnStats& stats(int id, int measure) const {
        return m_stats[static_cast<std::size_t>(id) * m_measured.size() + measure];
    }
    // The innermost group (or the root when there are no levels) holding rows()[position].
    int leafAt(int position) const;
    // The innermost groups in display order.
    const std::vector<int>& leaves() const { return m_leaves; }

  private:
    void build(int orderBy);
    std::vector<int> m_rows;
    std::vector<GroupLevel> m_levels;
    std::vector<const Column*> m_measured;
    std::vector<Node> m_nodes;
    std::vector<ColumnStats> m_stats;
    std::vector<int> m_leaves;
};

// Orders two cells of a column: NULL first, text by its bytes, numbers and dates by value.
int compareCells(const Column& column, int a, int b);

// Sorts rows stably by one column: each distinct value is ranked once, then the rows are
// distributed by rank, so sorting two million rows does not compare two million texts.
void sortRows(std::vector<int>& rows, const Column& column, bool descending);

enum class SummaryKind { Sum, Maximum, Minimum, Average, Count };

// A summary over the rows of each group (group summaries) or of the whole grid (footer).
// Sum, maximum, minimum and average read the field's values, NULL cells left out (a sum of
// none is 0; the others then show nothing); count counts the rows. `format` is a display
// format such as "Total Saldo : Rp ,0"; without one the value shows with thousands separators
// after "label : ". A footer item with a `column` (a field of the grid) stands under that
// column, right-aligned; the others stand in a line from the left edge.
struct SummaryItem {
    SummaryKind kind = SummaryKind::Sum;
    QString field;
    QString format;
    QString label;
    QString column;
};

// A summary's value over a group (node 0: every row); `measure` is the index of the item's
// field among the grouping's measured columns (unused for counts). Nothing when it has none.
std::optional<double> summaryValue(const Grouping& grouping, int node, SummaryKind kind,
                                   int measure);
// The display format the item's value shows through.
QString summaryFormat(const SummaryItem& item);
// The value through the item's format; empty when there is no value.
QString summaryText(const SummaryItem& item, std::optional<double> value);
