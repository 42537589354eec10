/*
 * Reads the active products through a reader object that owns a QPromise: start() hands out the
 * future and runs the first pass, and each pass reads slices of 250 rows until 6 ms have passed,
 * then schedules itself again with a zero timer. A short slice marks the end, the gathered list
 * becomes the promise's one result and the reader deletes itself; an exception is stored in the
 * promise instead. Since the reader is a child of `owner`, destroying `owner` destroys the reader
 * and its pending timer.
 */
#include "hooks/ProductSlices.h"

#include "db/repositories/ProductRepository.h"
#include "hooks/Services.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPromise>
#include <QTimer>

namespace kelvaro::hooks {

namespace {

class ProductSliceReader : public QObject {
public:
    static constexpr int SliceRows = 250;
    static constexpr int PassBudgetMs = 6;

    ProductSliceReader(db::LocalDatabase& database, QObject* parent)
        : QObject(parent)
        , m_database(database) {
        // The promise is started at construction, so the future reports running from the start.
        m_promise.start();
    }

    // Reads the first pass now, the rest on later passes of the event loop.
    QFuture<QList<Product>> start() {
        QFuture<QList<Product>> future = m_promise.future();
        pass();
        return future;
    }

private:
    void pass() {
        QElapsedTimer timer;
        timer.start();
        try {
            const ProductRepository products(m_database);
            do {
                ProductRepository::Slice slice = products.findActiveSlice(m_next, SliceRows);
                // A short slice ends the read; for a table of exactly 500 products, a third, empty
                // slice is read before the result is set.
                const bool last = slice.products.size() < SliceRows;
                m_products += std::move(slice.products);
                // The cursor for the next slice, carried across passes.
                m_next = slice.next;
                if (last) {
                    m_promise.addResult(std::move(m_products));
                    m_promise.finish();
                    // deleteLater, not delete: the reader is still inside its own member function.
                    deleteLater();
                    return;
                }
            } while (timer.elapsed() < PassBudgetMs);
        } catch (...) {
            m_promise.setException(std::current_exception());
            m_promise.finish();
            deleteLater();
            return;
        }
        // With the reader as context, the queued pass is dropped if the reader is destroyed first.
        QTimer::singleShot(0, this, [this] { pass(); });
    }

    db::LocalDatabase& m_database;
    QPromise<QList<Product>> m_promise;
    QList<Product> m_products;
    qint64 m_next = 0;
};

} // namespace

QFuture<QList<Product>> readActiveProducts(db::LocalDatabase& database, QObject* owner) {
    // The reader manages its own lifetime: it deletes itself when finished, or goes when its
    // parent `owner` is destroyed.
    return (new ProductSliceReader(database, owner))->start();
}

QFuture<QList<Product>> readActiveProducts(const Services& services, QObject* owner) {
    return readActiveProducts(*services.database, owner);
}

} // namespace kelvaro::hooks
