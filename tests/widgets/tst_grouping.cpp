/*
 * Tests sortRows and Grouping on small text and float columns built in memory. The sort test
 * checks where NULL and empty text go and that equal values keep their row order. The grouping
 * test checks that top-level groups are ordered by their amount sum, with ties broken by key, and
 * that each group's rows sit together in Grouping::rows().
 */
#include "widgets/grouping.h"

#include <QTest>

namespace {

// A text column from values; an invalid variant is NULL.
Column textColumn(const QVariantList& values) {
    Column column({"c", FieldType::Text});
    for (const QVariant& value : values)
        column.append(value);
    return column;
}

// The identity row list 0..n-1, the order that sortRows and Grouping start from.
std::vector<int> allRows(const Column& column) {
    std::vector<int> rows(column.rowCount());
    for (int i = 0; i < column.rowCount(); ++i)
        rows[i] = i;
    return rows;
}

QList<int> list(const std::vector<int>& rows) {
    return QList<int>(rows.begin(), rows.end());
}

} // namespace

class TestGrouping : public QObject {
    Q_OBJECT
  private slots:
    void sortKeepsEqualRowsInOrder_data() {
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QList<int>>("order");
        // Ascending gives NULL (row 1), empty (row 4), "a", then the two "b" rows 0 and 3, then
        // "c". Descending reverses the values, but rows 0 and 3 keep their original order.
        const QVariantList texts{"b", QVariant(), "a", "b", "", "c"};
        QTest::newRow("ascending: empty first, then by bytes")
            << texts << false << QList<int>{1, 4, 2, 0, 3, 5};
        QTest::newRow("descending: empty last, equal rows keep their order")
            << texts << true << QList<int>{5, 0, 3, 2, 4, 1};
    }
    void sortKeepsEqualRowsInOrder() {
        QFETCH(QVariantList, values);
        QFETCH(bool, descending);
        QFETCH(QList<int>, order);
        const Column column = textColumn(values);
        std::vector<int> rows = allRows(column);
        sortRows(rows, column, descending);
        QCOMPARE(list(rows), order);
    }

    void groupsOrderedBySumThenKey_data() {
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("ascending") << false << QStringList{"z", "x", "y", ""};
        QTest::newRow("descending") << true << QStringList{"", "y", "x", "z"};
    }
    void groupsOrderedBySumThenKey() {
        QFETCH(bool, descending);
        QFETCH(QStringList, keys);
        // Sums: z 1, x 5, y 5 (x before y by key), empty key 9; an empty amount adds nothing.
        const Column key = textColumn({"z", "x", QVariant(), "y", "z", "x", "y"});
        Column amount({"a", FieldType::Float});
        for (double v : {1.0, 5.0, 9.0, 5.0, 0.0, 0.0})
            amount.append(v);
        amount.appendNull();
        // The single key column takes the test row's direction, and amount is the only summed
        // column. The expected total in stats(0, 0) is 1 + 5 + 9 + 5 + 0 + 0 = 20, with the NULL
        // adding nothing.
        const Grouping grouping(allRows(key), {{&key, descending}}, {&amount}, 0);
        QStringList shown;
        for (int id : grouping.root().children)
            shown << key.text(grouping.node(id).keyRow);
        QCOMPARE(shown, keys);
        QCOMPARE(grouping.stats(0, 0).sum, 20.0);
        // The first group is the empty key (row 2 alone) when descending, and "z" (rows 0 and 4)
        // when ascending.
        QCOMPARE(grouping.rowCount(grouping.root().children.front()), descending ? 1 : 2);
        // The rows of a group stand together, in their order.
        const int x = grouping.root().children[descending ? 2 : 1];
        const std::vector<int>& rows = grouping.rows();
        QCOMPARE(
            QList<int>(rows.begin() + grouping.node(x).begin, rows.begin() + grouping.node(x).end),
            QList<int>({1, 5}));
    }
};

QTEST_MAIN(TestGrouping)
#include "tst_grouping.moc"
