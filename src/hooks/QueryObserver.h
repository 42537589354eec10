#pragma once

#include "hooks/QueryOptions.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

namespace kelvaro::hooks {

class QueryCache;

enum class QueryStatus {
    Pending, // no result yet (first fetch running or waiting for its retry)
    Success,
    Error, // the last fetch failed after its retry; an earlier result may still be there
};

// A screen's view of one cached query, made by QueryCache::watch() as a child of the screen.
// While it exists the query counts as shown: marking its key stale reads it again at once.
// changed() fires on every change of status, result, error or fetching flag.
class QueryObserver : public QObject {
    Q_OBJECT
public:
    ~QueryObserver() override;

    const QueryKey& key() const { return m_key; }
    QueryStatus status() const;
    bool isPending() const { return status() == QueryStatus::Pending; }
    bool isSuccess() const { return status() == QueryStatus::Success; }
    bool isError() const { return status() == QueryStatus::Error; }
    // A fetch is under way (also a background refetch of a result still shown).
    bool isFetching() const;
    // A retry is waiting for the network to return.
    bool isPaused() const;
    // The failure message of the last fetch, when status() is Error.
    QString error() const;
    bool hasData() const;
    QVariant rawData() const;
    template <typename T>
    T data() const {
        return rawData().value<T>();
    }

    // Fetches again now, whatever the result's age.
    void refetch();

signals:
    void changed();

private:
    friend class QueryCache;
    QueryObserver(QueryCache* cache, QString hash, QueryKey key, QObject* parent);

    QPointer<QueryCache> m_cache;
    QString m_hash;
    QueryKey m_key;
};

} // namespace kelvaro::hooks
