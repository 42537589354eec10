#pragma once

#include "api/BackendAdapter.h"

namespace kelvaro::api {

class BackendFactory;

// The device catalogue's remote calls, each one call on the adapter of the current backend
// (getBackend), chosen again at every call.
class DevicesApi {
public:
    explicit DevicesApi(BackendFactory& backends);

    QFuture<Records> getBrands();
    QFuture<Records> getDevices(const QString& brand = {});
    QFuture<Record> getDevice(const QString& id);
    QFuture<Record> createDevice(const Record& fields);
    QFuture<Record> updateDevice(const QString& id, const Record& fields);
    QFuture<Records> getDefects(const QString& device = {}, const QString& brand = {});
    QFuture<Record> createDefect(const Record& fields);
    QFuture<Record> createBrand(const QString& name);
    QFuture<Records> getAllDefects();
    // No backend offers a whole item list: the item list is made of local products alone.
    QFuture<Records> getAllItems();

private:
    BackendFactory& m_backends;
};

} // namespace kelvaro::api
