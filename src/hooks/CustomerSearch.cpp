/*
 * Runs a customer search as a chain of queued steps on this object's thread: search() resets the
 * state and queues the first step, and each step reads the rows after m_afterRow up to a bound,
 * merges their matches into m_best, keeps the best Limit and queues the next step until m_lastRow
 * is reached. A generation number travels with each queued step, so a later search() or cancel()
 * makes older steps return without effect. Without the index, the stretch size adapts to the time
 * budget between MinRows and MaxRows.
 */
#include "hooks/CustomerSearch.h"

#include "db/repositories/CustomerRepository.h"
#include "hooks/useCustomers.h"

#include <QElapsedTimer>

#include <algorithm>
#include <exception>

namespace kelvaro::hooks {

namespace {
// Bounds of the adaptive stretch: from the default 2048, halving stops at 256 and doubling stops
// at 65536.
constexpr int MinRows = 256;
constexpr int MaxRows = 1 << 16;
} // namespace

CustomerSearch::CustomerSearch(db::LocalDatabase& database, QObject* parent)
    : QObject(parent)
    , m_database(database) {}

void CustomerSearch::search(const QString& text) {
    m_text = text;
    m_running = true;
    m_afterRow = 0;
    // m_lastRow below zero tells the first step to read the table's last row and the index choice.
    m_lastRow = -1; // read by the first stretch, so the keystroke itself stays cheap
    m_best.clear();
    // Each queued step carries this value; any later increment makes it stale.
    const quint64 generation = ++m_generation;
    QMetaObject::invokeMethod(
        this, [this, generation] { step(generation); }, Qt::QueuedConnection);
}

void CustomerSearch::cancel() {
    // The queued step sees a newer generation and returns, so neither answered nor failed is
    // emitted for the cancelled text.
    ++m_generation;
    m_running = false;
    m_best.clear();
}

void CustomerSearch::step(quint64 generation) {
    if (generation != m_generation) {
        return; // superseded or cancelled
    }
    QElapsedTimer timer;
    timer.start();
    // A fixed stretch overrides the adaptive size, and m_rows is then left as it is.
    const int rows = m_fixedRows > 0 ? m_fixedRows : m_rows;
    try {
        CustomerRepository customers(m_database);
        if (m_lastRow < 0) {
            m_lastRow = customers.lastRow();
            // The index is only used when the stretch is not fixed.
            m_indexed = m_fixedRows == 0 && customers.isIndexedSearch(m_text);
        }
        // With the index the whole table costs what one stretch does: one step answers.
        const qint64 through = m_indexed ? m_lastRow : std::min(m_lastRow, m_afterRow + rows);
        for (auto& [row, customer] :
             customers.searchStretch(m_text, m_afterRow, through, Limit, m_indexed)) {
            // The key holds the name's UTF-8 bytes so the sort below orders names by bytes.
            m_best.append({customer.customer_name.toUtf8(), row, toAppCustomer(customer)});
        }
        m_afterRow = through;
    } catch (const std::exception& e) {
        // Called from the event loop: a failure (the database closed meanwhile) ends here.
        m_running = false;
        m_best.clear();
        emit failed(m_text, QString::fromUtf8(e.what()));
        return;
    }
    // The engine's order: names by their bytes, then storage order.
    std::sort(m_best.begin(), m_best.end(), [](const Match& a, const Match& b) {
        return a.key != b.key ? a.key < b.key : a.row < b.row;
    });
    // Trimming after each stretch keeps m_best at Limit entries at most, whatever the table's
    // size.
    if (m_best.size() > Limit) {
        m_best.resize(Limit);
    }
    // Only once the bound reaches m_lastRow is the search answered; until then the partial matches
    // stay private.
    if (m_afterRow >= m_lastRow) {
        m_running = false;
        QJsonArray found;
        for (const Match& match : std::as_const(m_best)) {
            found.append(match.customer);
        }
        m_best.clear();
        emit answered(m_text, found);
        return;
    }
    if (m_fixedRows == 0) {
        const qint64 spent = timer.nsecsElapsed();
        const qint64 budget = qint64(StepBudgetMs) * 1000000;
        // Under half the budget (below 3 ms) the stretch doubles, over the budget it halves, and
        // in between it stays; e.g. 2048 rows in 2 ms become 4096.
        if (spent * 2 < budget) {
            m_rows = std::min(m_rows * 2, MaxRows);
        } else if (spent > budget) {
            m_rows = std::max(m_rows / 2, MinRows);
        }
    }
    QMetaObject::invokeMethod(
        this, [this, generation] { step(generation); }, Qt::QueuedConnection);
}

} // namespace kelvaro::hooks
