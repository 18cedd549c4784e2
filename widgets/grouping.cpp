/*
 * Groups, sorts and summarises lists of row indexes by working on typed columns directly. encode
 * gives each distinct value among the listed rows a dense id, taken from a text column's own value
 * codes when it has them and otherwise found by hashing raw cells into an open-addressing IdTable.
 * sortRows ranks those ids once and places rows by counting sort. Grouping::build encodes each
 * level and pairs each value id with its parent group's id. It then lays out nodes level after
 * level, sums ColumnStats at the innermost groups and rolls them up, orders siblings, and
 * rearranges the rows so every group covers one contiguous range.
 */
#include "widgets/grouping.h"

#include "core/formats.h"

#include <QHashFunctions>
#include <algorithm>
#include <cstring>

namespace {

// Scrambles all 64 bits, so keys that differ only in their high bits, such as the pair keys of
// Grouping::build, still land in different low-bit slots of an IdTable.
quint64 mix(quint64 x) {
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ULL;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// Open addressing from a 64-bit hash to a dense id. The caller decides whether a candidate
// with the same hash is really the same value, so two texts with one hash stay apart.
class IdTable {
  public:
    // The slot count starts at a power of two and only ever doubles, which the masks below need.
    IdTable() : m_slots(64) {}

    // Linear probing from hash & mask. The first slot with this hash whose id equal accepts gives
    // that id back; the first empty slot takes freshId. The caller knows a value was new only when
    // freshId comes back, so freshId must be an id not yet stored. With 64 slots and hash 130,
    // probing starts at slot 2.
    template <typename Equal> int findOrAdd(quint64 hash, int freshId, Equal equal) {
        // Growing first keeps the table at most half full, so the probe loop always reaches an
        // empty slot. The 32nd entry fits into 64 slots; the 33rd doubles them to 128.
        if ((m_size + 1) * 2 > m_slots.size())
            grow();
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = m_slots[i];
            if (slot.id < 0) {
                slot = {hash, freshId};
                ++m_size;
                return freshId;
            }
            if (slot.hash == hash && equal(slot.id))
                return slot.id;
        }
    }

  private:
    struct Slot {
        quint64 hash = 0;
        int id = -1;
    };
    void grow() {
        // The old slots are placed again by their stored hash into a table twice the size; ids
        // never change.
        std::vector<Slot> old(m_slots.size() * 2);
        old.swap(m_slots);
        const std::size_t mask = m_slots.size() - 1;
        for (const Slot& slot : old) {
            if (slot.id < 0)
                continue;
            std::size_t i = slot.hash & mask;
            while (m_slots[i].id >= 0)
                i = (i + 1) & mask;
            m_slots[i] = slot;
        }
    }
    std::vector<Slot> m_slots;
    std::size_t m_size = 0;
};

// The distinct values of a column over some rows: a dense id per position and the first row
// holding each id.
struct Codes {
    // One id per position in the given rows, not per dataset row.
    std::vector<int> code;
    // Indexed by id. Ids are handed out in the order their values first appear.
    std::vector<int> firstRow;
};

// Integers give their bits as they are, and doubles give their IEEE bits. Equal numbers therefore
// compare and hash alike once -0 is folded into 0.
quint64 numericKey(const Column& column, int row) {
    if (column.type() != FieldType::Float)
        return static_cast<quint64>(column.integerUnchecked(row));
    double value = column.numberUnchecked(row);
    if (value == 0.0)
        value = 0.0; // -0 and 0 are one value
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Whether two non-NULL cells hold the same value, compared raw.
bool sameCell(const Column& column, int a, int b) {
    if (column.type() != FieldType::Text)
        return numericKey(column, a) == numericKey(column, b);
    int lengthA = 0;
    int lengthB = 0;
    const char* dataA = column.bytes(a, &lengthA);
    const char* dataB = column.bytes(b, &lengthB);
    return lengthA == lengthB && std::memcmp(dataA, dataB, static_cast<std::size_t>(lengthA)) == 0;
}

// Must agree with sameCell: cells it calls equal hash alike, since both read the same numeric key
// or the same bytes.
quint64 cellHash(const Column& column, int row) {
    if (column.type() != FieldType::Text)
        return mix(numericKey(column, row));
    int length = 0;
    const char* data = column.bytes(row, &length);
    return qHashBits(data, static_cast<std::size_t>(length));
}

// A column that codes its texts has the ids at hand: no hashing, no comparing.
Codes encodeByValueCodes(const Column& column, const std::vector<int>& rows) {
    Codes out;
    out.code.resize(rows.size());
    // One entry per value code of the column, -1 until that value is first met among the rows.
    // NULL cells share one id of their own.
    std::vector<int> idOfValue(static_cast<std::size_t>(column.valueCount()), -1);
    int nullId = -1;
    for (std::size_t p = 0; p < rows.size(); ++p) {
        const int row = rows[p];
        int& id = column.isNull(row) ? nullId : idOfValue[column.valueCodeOf(row)];
        if (id < 0) {
            id = static_cast<int>(out.firstRow.size());
            out.firstRow.push_back(row);
        }
        out.code[p] = id;
    }
    return out;
}

Codes encode(const Column& column, const std::vector<int>& rows) {
    // A text column with no value codes falls through to hashing.
    if (column.type() == FieldType::Text && column.valueCount() > 0)
        return encodeByValueCodes(column, rows);
    Codes out;
    const std::size_t count = rows.size();
    out.code.resize(count);
    IdTable table;
    int nullId = -1;
    int previousRow = -1; // neighbouring rows often share their value
    int previousId = -1;
    for (std::size_t p = 0; p < count; ++p) {
        const int row = rows[p];
        if (column.isNull(row)) {
            if (nullId < 0) {
                nullId = static_cast<int>(out.firstRow.size());
                out.firstRow.push_back(row);
            }
            out.code[p] = nullId;
            continue;
        }
        // A row equal to the previous non-NULL row reuses its id without hashing. NULL rows do not
        // break such a run, since they skip the update of previousRow.
        if (previousId >= 0 && sameCell(column, row, previousRow)) {
            out.code[p] = previousId;
            continue;
        }
        const int fresh = static_cast<int>(out.firstRow.size());
        // A candidate's value is compared with the first row that holds it, so different values
        // whose hashes collide still get different ids.
        const int id = table.findOrAdd(cellHash(column, row), fresh, [&](int candidate) {
            return candidate != nullId && sameCell(column, row, out.firstRow[candidate]);
        });
        // firstRow grows exactly when the table took the fresh id, which keeps firstRow.size()
        // equal to the next fresh id.
        if (id == fresh)
            out.firstRow.push_back(row);
        out.code[p] = previousId = id;
        previousRow = row;
    }
    return out;
}

void addValue(ColumnStats& stats, double value) {
    // The first value sets both extremes, so the zero defaults of empty stats never count as a
    // minimum or maximum.
    if (stats.values == 0) {
        stats.min = stats.max = value;
    } else {
        stats.min = std::min(stats.min, value);
        stats.max = std::max(stats.max, value);
    }
    stats.sum += value;
    ++stats.values;
}

void addStats(ColumnStats& into, const ColumnStats& from) {
    // Empty stats add nothing, and their zero extremes are never merged in.
    if (from.values == 0)
        return;
    if (into.values == 0) {
        into.min = from.min;
        into.max = from.max;
    } else {
        into.min = std::min(into.min, from.min);
        into.max = std::max(into.max, from.max);
    }
    into.sum += from.sum;
    into.values += from.values;
}

} // namespace

// Results are -1, 0 or 1. Texts compare byte by byte over their common length, then the shorter
// comes first, so "ab" comes before "abc". Two NULL cells are equal.
int compareCells(const Column& column, int a, int b) {
    const bool nullA = column.isNull(a);
    const bool nullB = column.isNull(b);
    if (nullA || nullB)
        return nullA == nullB ? 0 : (nullA ? -1 : 1);
    switch (column.type()) {
    case FieldType::Text: {
        int lengthA = 0;
        int lengthB = 0;
        const char* dataA = column.bytes(a, &lengthA);
        const char* dataB = column.bytes(b, &lengthB);
        const int cmp =
            std::memcmp(dataA, dataB, static_cast<std::size_t>(std::min(lengthA, lengthB)));
        if (cmp != 0)
            return cmp < 0 ? -1 : 1;
        return lengthA == lengthB ? 0 : (lengthA < lengthB ? -1 : 1);
    }
    case FieldType::Float: {
        const double x = column.numberUnchecked(a);
        const double y = column.numberUnchecked(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    default: {
        const qint64 x = column.integerUnchecked(a);
        const qint64 y = column.integerUnchecked(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    }
}

// Values b, a, b, c get ids 0, 1, 0, 2. Sorting the ids by value ranks a 0, b 1, c 2, and counting
// ranks gives starts 0, 1, 3. The rows then land as a, b, b, c, with both b rows in their input
// order. Descending flips the ranks, not the order of equal rows.
void sortRows(std::vector<int>& rows, const Column& column, bool descending) {
    const Codes codes = encode(column, rows);
    const int distinct = static_cast<int>(codes.firstRow.size());
    std::vector<int> byValue(distinct);
    for (int i = 0; i < distinct; ++i)
        byValue[i] = i;
    std::sort(byValue.begin(), byValue.end(), [&](int a, int b) {
        return compareCells(column, codes.firstRow[a], codes.firstRow[b]) < 0;
    });
    std::vector<int> rank(distinct);
    for (int i = 0; i < distinct; ++i)
        rank[byValue[i]] = descending ? distinct - 1 - i : i;
    // Counting sort by rank keeps equal values in their order.
    std::vector<int> start(distinct + 1, 0);
    for (int code : codes.code)
        ++start[rank[code] + 1];
    for (int i = 0; i < distinct; ++i)
        start[i + 1] += start[i];
    std::vector<int> sorted(rows.size());
    for (std::size_t p = 0; p < rows.size(); ++p)
        sorted[start[rank[codes.code[p]]]++] = rows[p];
    rows.swap(sorted);
}

// The whole tree is computed here from the given rows, levels and measured columns; no shown
// member changes it afterwards.
Grouping::Grouping(std::vector<int> rows, std::vector<GroupLevel> levels,
                   std::vector<const Column*> measured, int orderBy)
    : m_rows(std::move(rows)), m_levels(std::move(levels)), m_measured(std::move(measured)) {
    build(orderBy);
}

void Grouping::build(int orderBy) {
    const std::size_t count = m_rows.size();
    const std::size_t measures = m_measured.size();
    const int levels = levelCount();

    // Group ids per level: a group of level l is a pair (group of level l-1, value of level l).
    std::vector<int> groupOf;
    std::vector<int> firstNode{1}; // node id of group 0 of each level
    m_nodes.resize(1);
    // The root is node 0 and spans every row, with begin left at 0.
    m_nodes[0].end = static_cast<int>(count);
    for (int level = 0; level < levels; ++level) {
        Codes codes = encode(*m_levels[level].column, m_rows);
        std::vector<int> parents;
        std::vector<int> keyRows;
        if (level == 0) {
            // On the outermost level the value ids are the group ids themselves, and every group
            // hangs from the root.
            groupOf.swap(codes.code);
            keyRows.swap(codes.firstRow);
            parents.assign(keyRows.size(), -1);
        } else {
            IdTable table;
            std::vector<quint64> keys;
            quint64 previousKey = 0;
            int previousId = -1;
            for (std::size_t p = 0; p < count; ++p) {
                // The parent group id goes in the high 32 bits and the value id in the low ones.
                // Parent 3 with value 5 gives (3 << 32) | 5, so one value under two parents makes
                // two groups.
                const quint64 key =
                    (static_cast<quint64>(groupOf[p]) << 32) | static_cast<quint32>(codes.code[p]);
                // The same run shortcut as in encode: a run of rows with one key hashes once.
                if (previousId >= 0 && key == previousKey) {
                    groupOf[p] = previousId;
                    continue;
                }
                const int fresh = static_cast<int>(keys.size());
                // The stored keys are compared whole, so the ids are exact despite hashing.
                const int id = table.findOrAdd(
                    mix(key), fresh, [&](int candidate) { return keys[candidate] == key; });
                if (id == fresh) {
                    keys.push_back(key);
                    parents.push_back(groupOf[p]);
                    keyRows.push_back(m_rows[p]);
                }
                groupOf[p] = previousId = id;
                previousKey = key;
            }
        }
        // A level's nodes follow the previous level's. Three outer groups take ids 1 to 3 and
        // firstNode becomes {1, 4}; five inner groups then take ids 4 to 8.
        const int base = firstNode.back();
        firstNode.push_back(base + static_cast<int>(keyRows.size()));
        m_nodes.resize(static_cast<std::size_t>(firstNode.back()));
        for (std::size_t g = 0; g < keyRows.size(); ++g) {
            Node& n = m_nodes[base + g];
            n.level = level;
            // A group's parent id is the previous level's first node id plus the parent's group id
            // on that level.
            n.parent = level == 0 ? 0 : firstNode[level - 1] + parents[g];
            n.keyRow = keyRows[g];
        }
    }

    // Rows and statistics of the innermost groups, in one pass per measured column.
    const int leafBase = levels == 0 ? 0 : firstNode[levels - 1];
    // After the loop, groupOf holds innermost group ids. With no levels, every row belongs to the
    // root.
    auto leafOf = [&](std::size_t p) { return levels == 0 ? 0 : leafBase + groupOf[p]; };
    std::vector<int> leafRows(m_nodes.size(), 0);
    for (std::size_t p = 0; p < count; ++p)
        ++leafRows[leafOf(p)];
    m_stats.assign(m_nodes.size() * measures, ColumnStats());
    for (std::size_t m = 0; m < measures; ++m) {
        const Column& column = *m_measured[m];
        // Float cells are read raw; any other type goes through number().
        const bool raw = column.type() == FieldType::Float;
        for (std::size_t p = 0; p < count; ++p) {
            const int row = m_rows[p];
            if (column.isNull(row))
                continue;
            addValue(m_stats[leafOf(p) * measures + m],
                     raw ? column.numberUnchecked(row) : column.number(row));
        }
    }
    // Deeper groups have higher ids, so one backward sweep rolls everything up to the root.
    for (int id = static_cast<int>(m_nodes.size()) - 1; id > 0; --id) {
        const int parent = m_nodes[id].parent;
        // Children are gathered from the highest id down; the sort below puts them in display
        // order.
        m_nodes[parent].children.push_back(id);
        for (std::size_t m = 0; m < measures; ++m)
            addStats(m_stats[parent * measures + m], m_stats[id * measures + m]);
    }

    for (Node& n : m_nodes) {
        if (n.children.empty())
            continue;
        // A node's children stand on the next level, so the root's children are on level 0. The
        // sum of orderBy decides first when it is given, and the key breaks ties. Descending flips
        // the whole comparison, so NULL keys then come last.
        const GroupLevel& level = m_levels[n.level + 1];
        std::sort(n.children.begin(), n.children.end(), [&](int a, int b) {
            int cmp = 0;
            if (orderBy >= 0) {
                const double x = stats(a, orderBy).sum;
                const double y = stats(b, orderBy).sum;
                cmp = x < y ? -1 : (x > y ? 1 : 0);
            }
            if (cmp == 0)
                cmp = compareCells(*level.column, m_nodes[a].keyRow, m_nodes[b].keyRow);
            return level.descending ? cmp > 0 : cmp < 0;
        });
        // indexInParent serves the model's parent() lookups.
        for (std::size_t i = 0; i < n.children.size(); ++i)
            m_nodes[n.children[i]].indexInParent = static_cast<int>(i);
    }

    // Row ranges in display order, then the rows placed into them.
    std::vector<int> cursor(m_nodes.size(), 0);
    int next = 0;
    // Depth-first in display order (children pushed reversed, so the first one pops first) gives
    // the innermost groups consecutive ranges. cursor starts at each range's begin for the
    // placement below.
    std::vector<int> stack{0};
    while (!stack.empty()) {
        const int id = stack.back();
        stack.pop_back();
        Node& n = m_nodes[id];
        // With no levels, the root at level -1 is the only leaf and takes every row.
        if (n.level == levels - 1) {
            n.begin = cursor[id] = next;
            next += leafRows[id];
            n.end = next;
            m_leaves.push_back(id);
        }
        for (auto it = n.children.rbegin(); it != n.children.rend(); ++it)
            stack.push_back(*it);
    }
    // Walking the ids downward finishes every child before its parent, since children have higher
    // ids. A parent then spans from its first child's begin to its last child's end.
    for (int id = static_cast<int>(m_nodes.size()) - 1; id > 0 && levels > 0; --id) {
        Node& n = m_nodes[id];
        if (!n.children.empty()) {
            n.begin = m_nodes[n.children.front()].begin;
            n.end = m_nodes[n.children.back()].end;
        }
    }
    if (levels == 0)
        return;
    std::vector<int> arranged(count);
    // Rows go to their leaf's next free position in their current order, so the order from
    // sortRows holds inside each innermost group.
    for (std::size_t p = 0; p < count; ++p)
        arranged[cursor[leafOf(p)]++] = m_rows[p];
    m_rows.swap(arranged);
}

// Leaves in display order have rising begins. upper_bound finds the first leaf beginning after
// position, and the leaf before it holds the row. With leaves beginning at 0, 4 and 9, position 5
// gives the leaf at 4.
int Grouping::leafAt(int position) const {
    auto it = std::upper_bound(m_leaves.begin(), m_leaves.end(), position,
                               [this](int p, int id) { return p < m_nodes[id].begin; });
    return *(it - 1);
}

std::optional<double> summaryValue(const Grouping& grouping, int node, SummaryKind kind,
                                   int measure) {
    // A count needs no measured column. A sum over no values is 0, while maximum, minimum and
    // average then give nothing; the default branch below is the average.
    if (kind == SummaryKind::Count)
        return grouping.rowCount(node);
    if (measure < 0)
        return std::nullopt;
    const ColumnStats& stats = grouping.stats(node, measure);
    if (kind == SummaryKind::Sum)
        return stats.sum;
    if (stats.values == 0)
        return std::nullopt;
    switch (kind) {
    case SummaryKind::Maximum:
        return stats.max;
    case SummaryKind::Minimum:
        return stats.min;
    default:
        return stats.sum / static_cast<double>(stats.values);
    }
}

QString summaryFormat(const SummaryItem& item) {
    if (!item.format.isEmpty())
        return item.format;
    // Without a label the bare number format is used. A label Saldo gives "\"Saldo : \",0.##",
    // whose quoted part shows as it stands.
    const QString number = QStringLiteral(",0.##");
    // Quoted: a label's digits and commas are no placeholders.
    return item.label.isEmpty() ? number : '"' + item.label + QStringLiteral(" : \"") + number;
}

QString summaryText(const SummaryItem& item, std::optional<double> value) {
    // No value gives empty text, which groupTitle takes as nothing to show.
    if (!value)
        return {};
    return core::formatFloat(summaryFormat(item), *value);
}
