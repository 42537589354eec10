/*
 * Forwards every catalogue call unchanged to the adapter that BackendFactory::getBackend returns
 * at that moment, so a backend switch takes effect on the very next call.
 */
#include "api/DevicesApi.h"

#include "api/BackendFactory.h"

namespace kelvaro::api {

DevicesApi::DevicesApi(BackendFactory& backends)
    : m_backends(backends) {}

// getBackend is asked again on every call, so no adapter pointer is kept between calls.
QFuture<Records> DevicesApi::getBrands() {
    return m_backends.getBackend()->getBrands();
}

QFuture<Records> DevicesApi::getDevices(const QString& brand) {
    return m_backends.getBackend()->getDevices(brand);
}

QFuture<Record> DevicesApi::getDevice(const QString& id) {
    return m_backends.getBackend()->getDevice(id);
}

QFuture<Record> DevicesApi::createDevice(const Record& fields) {
    return m_backends.getBackend()->createDevice(fields);
}

QFuture<Record> DevicesApi::updateDevice(const QString& id, const Record& fields) {
    return m_backends.getBackend()->updateDevice(id, fields);
}

QFuture<Records> DevicesApi::getDefects(const QString& device, const QString& brand) {
    return m_backends.getBackend()->getDefects(device, brand);
}

QFuture<Record> DevicesApi::createDefect(const Record& fields) {
    return m_backends.getBackend()->createDefect(fields);
}

QFuture<Record> DevicesApi::createBrand(const QString& name) {
    return m_backends.getBackend()->createBrand(name);
}

QFuture<Records> DevicesApi::getAllDefects() {
    // Calls getDefects with both defaults empty, so the adapter applies no device or brand filter.
    return getDefects();
}

QFuture<Records> DevicesApi::getAllItems() {
    // Returns an already finished future holding an empty list, so callers chain on it as on a
    // remote answer.
    return QtFuture::makeReadyFuture(Records{});
}

} // namespace kelvaro::api
