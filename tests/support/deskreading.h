#pragma once

#include <QList>
#include <QStringList>

// What the windows of the desk show, read as the user reads them.
namespace deskreading {

// The account numbers of the customer search window's hits, sorted.
QStringList searchHits();
// The ids of the pending transactions the authorization window lists, in its order.
QList<int> pendingIds();

} // namespace deskreading
