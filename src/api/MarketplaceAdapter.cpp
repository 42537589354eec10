/*
 * Maps the marketplace REST service onto the ERP record shape the rest of the program uses:
 * customers and catalogue rows are renamed field by field, repairs go through as raw JSON, and
 * calls the service does not offer answer at once with ready futures built locally. pushToERPNext
 * migrates the marketplace's customers and repairs to an ERP site: it reads both lists, then a
 * PushRun, shared among all continuations through shared_ptr, posts one record at a time on its
 * own RestClient and counts the successes. Continuations run with the marketplace client as
 * context, and the returned future completes once the run calls finish.
 */
#include "api/MarketplaceAdapter.h"

#include "api/MarketplaceClient.h"

#include <QFuture>
#include <QPointer>
#include <QPromise>

#include <memory>

namespace kelvaro::api {

namespace {

// Joins the prefix, the id passed through encodeComponent, and the suffix; path("/parts/brands/",
// brand, "/devices") gives the device list path of one brand.
QByteArray path(const char* prefix, const QString& id, const char* suffix = "") {
    return QByteArray(prefix) + encodeComponent(id) + suffix;
}

// An answer that is not an array gives an empty list; each element goes through customerFromWire.
Records mapCustomers(const QJsonValue& v) {
    Records out;
    for (const QJsonValue& c : v.toArray()) {
        out.append(MarketplaceAdapter::customerFromWire(c));
    }
    return out;
}

// Turns a filter value into query text: strings as they are, numbers with up to 15 significant
// digits (2.5 gives "2.5", 3 gives "3"), booleans as "true" or "false", and anything else as a
// null string.
QString fieldText(const QJsonValue& v) {
    if (v.isString()) {
        return v.toString();
    }
    if (v.isDouble()) {
        return QString::number(v.toDouble(), 'g', 15);
    }
    if (v.isBool()) {
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    }
    return {};
}

// Fixed status list with "Pending" as the only default; its names are the ones getDashboardStats
// counts.
Records statuses() {
    const auto row = [](const char* name, const char* label, const char* color, int isDefault) {
        return QJsonObject{{QStringLiteral("name"), QString::fromUtf8(name)},
                           {QStringLiteral("status_name"), QString::fromUtf8(label)},
                           {QStringLiteral("color"), QString::fromUtf8(color)},
                           {QStringLiteral("is_default"), isDefault}};
    };
    return Records{row("Pending", "En attente", "gray", 1),
                   row("In Progress", "En cours", "blue", 0),
                   row("Completed", "Terminé", "green", 0), row("Cancelled", "Annulé", "red", 0)};
}

// Fixed priority list: "Standard" is the default, and High and Urgent carry extra charges of 10
// and 25.
Records priorities() {
    const auto row = [](const char* name, const char* label, double charge, int isDefault) {
        return QJsonObject{{QStringLiteral("name"), QString::fromUtf8(name)},
                           {QStringLiteral("priority_name"), QString::fromUtf8(label)},
                           {QStringLiteral("extra_charge"), charge},
                           {QStringLiteral("is_default"), isDefault}};
    };
    return Records{row("Low", "Basse", 0, 0), row("Standard", "Standard", 0, 1),
                   row("High", "Haute", 10, 0), row("Urgent", "Urgent", 25, 0)};
}

} // namespace

// The wire id is copied into both id and name, so code that treats name as the record id works
// unchanged; the other wire fields are renamed to their ERP keys.
Record MarketplaceAdapter::customerFromWire(const QJsonValue& wire) {
    const QString id = jsonText(wire, QStringLiteral("id"));
    return Record{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), id},
        {QStringLiteral("customer_name"), jsonText(wire, QStringLiteral("full_name"))},
        {QStringLiteral("mobile_no"), jsonText(wire, QStringLiteral("phoneNumber"))},
        {QStringLiteral("email_id"), jsonText(wire, QStringLiteral("email"))},
        {QStringLiteral("customer_type"), jsonText(wire, QStringLiteral("customerType"))},
        {QStringLiteral("whatsappNumber"), jsonText(wire, QStringLiteral("whatsappNumber"))}};
}

// Copies only the keys present in the record, so a partial update sends only those fields; id,
// name and any other key are never sent.
QJsonObject MarketplaceAdapter::customerToWire(const Record& customer) {
    QJsonObject wire;
    const std::pair<const char*, const char*> fields[] = {{"customer_name", "full_name"},
                                                          {"mobile_no", "phoneNumber"},
                                                          {"email_id", "email"},
                                                          {"customer_type", "customerType"},
                                                          {"whatsappNumber", "whatsappNumber"}};
    for (const auto& [from, to] : fields) {
        if (customer.contains(QLatin1String(from))) {
            wire.insert(QLatin1String(to), customer.value(QLatin1String(from)));
        }
    }
    return wire;
}

// An empty search sends no query item at all rather than an empty search value.
QFuture<Records> MarketplaceAdapter::getCustomers(const QString& search) {
    QueryItems query;
    if (!search.isEmpty()) {
        query.append({QStringLiteral("search"), search});
    }
    return m_client.get("/repairs/customers", query).then(mapCustomers);
}

QFuture<Record> MarketplaceAdapter::getCustomer(const QString& id) {
    return m_client.get(path("/repairs/customers/", id)).then(customerFromWire);
}

QFuture<Record> MarketplaceAdapter::createCustomer(const Record& fields) {
    return m_client.post("/repairs/customers", customerToWire(fields)).then(customerFromWire);
}

QFuture<Record> MarketplaceAdapter::updateCustomer(const QString& id, const Record& fields) {
    return m_client.put(path("/repairs/customers/", id), customerToWire(fields))
        .then(customerFromWire);
}

// Same request as getCustomers with the query as search.
QFuture<Records> MarketplaceAdapter::searchCustomers(const QString& query) {
    return getCustomers(query);
}

// The brand's slug becomes name, the value getDevices later puts in its path, and the display name
// becomes brand_name; every brand is marked active.
QFuture<Records> MarketplaceAdapter::getBrands() {
    return m_client.get("/parts/brands").then([](const QJsonValue& v) {
        Records out;
        for (const QJsonValue& b : v.toArray()) {
            out.append(Record{{QStringLiteral("name"), jsonText(b, QStringLiteral("slug"))},
                              {QStringLiteral("brand_name"), jsonText(b, QStringLiteral("name"))},
                              {QStringLiteral("logo"), jsonText(b, QStringLiteral("logo"))},
                              {QStringLiteral("is_active"), 1}});
        }
        return out;
    });
}

// Nothing is stored remotely: the given name is echoed back as both id and label.
QFuture<Record> MarketplaceAdapter::createBrand(const QString& name) {
    return QtFuture::makeReadyFuture(Record{{QStringLiteral("name"), name},
                                            {QStringLiteral("brand_name"), name},
                                            {QStringLiteral("is_active"), 1}});
}

// Without a brand no request is made and the list is empty; each returned device is stamped with
// the requested brand, and "Smartphone" is passed to jsonText as the fallback for device_type.
QFuture<Records> MarketplaceAdapter::getDevices(const QString& brand) {
    if (brand.isEmpty()) {
        return QtFuture::makeReadyFuture(Records{});
    }
    return m_client.get(path("/parts/brands/", brand, "/devices"))
        .then([brand](const QJsonValue& v) {
            Records out;
            for (const QJsonValue& d : v.toArray()) {
                out.append(
                    Record{{QStringLiteral("name"), jsonText(d, QStringLiteral("slug"))},
                           {QStringLiteral("device_name"), jsonText(d, QStringLiteral("name"))},
                           {QStringLiteral("model"), jsonText(d, QStringLiteral("model"))},
                           {QStringLiteral("device_type"), jsonText(d, QStringLiteral("deviceType"),
                                                                    QStringLiteral("Smartphone"))},
                           {QStringLiteral("image_url"), jsonText(d, QStringLiteral("imageUrl"))},
                           {QStringLiteral("brand"), brand},
                           {QStringLiteral("is_active"), 1}});
            }
            return out;
        });
}

// Answers without a request: the id serves as both name and device_name, and brand is left empty.
QFuture<Record> MarketplaceAdapter::getDevice(const QString& id) {
    return QtFuture::makeReadyFuture(Record{{QStringLiteral("name"), id},
                                            {QStringLiteral("device_name"), id},
                                            {QStringLiteral("brand"), QString()},
                                            {QStringLiteral("is_active"), 1}});
}

// Nothing is sent; the fields come back with is_active forced to 1.
QFuture<Record> MarketplaceAdapter::createDevice(const Record& fields) {
    Record out = fields;
    out.insert(QStringLiteral("is_active"), 1);
    return QtFuture::makeReadyFuture(out);
}

// The id is ignored and the fields are echoed back unchanged.
QFuture<Record> MarketplaceAdapter::updateDevice(const QString&, const Record& fields) {
    return QtFuture::makeReadyFuture(fields);
}

// Defects are not offered by this backend, so both filters are ignored and the list is empty.
QFuture<Records> MarketplaceAdapter::getDefects(const QString&, const QString&) {
    return QtFuture::makeReadyFuture(Records{});
}

QFuture<Record> MarketplaceAdapter::createDefect(const Record& fields) {
    return QtFuture::makeReadyFuture(fields);
}

QFuture<Records> MarketplaceAdapter::getItems() {
    return QtFuture::makeReadyFuture(Records{});
}

// Each filter key becomes one query item; since QJsonObject iterates in key order,
// {"status":"Pending","priority":2} gives priority=2 then status=Pending.
QFuture<Records> MarketplaceAdapter::getRepairs(const std::optional<Record>& filters) {
    QueryItems query;
    if (filters) {
        for (auto it = filters->begin(); it != filters->end(); ++it) {
            query.append({it.key(), fieldText(it.value())});
        }
    }
    // Repairs are passed on as the raw array; an answer that is not an array gives an empty list.
    return m_client.get("/repairs", query).then([](const QJsonValue& v) { return v.toArray(); });
}

QFuture<Record> MarketplaceAdapter::getRepair(const QString& id) {
    return m_client.get(path("/repairs/", id)).then([](const QJsonValue& v) {
        return v.toObject();
    });
}

QFuture<Record> MarketplaceAdapter::createRepair(const Record& fields) {
    return m_client.post("/repairs", fields).then([](const QJsonValue& v) { return v.toObject(); });
}

QFuture<Record> MarketplaceAdapter::updateRepair(const QString& id, const Record& fields) {
    return m_client.put(path("/repairs/", id), fields).then([](const QJsonValue& v) {
        return v.toObject();
    });
}

QFuture<Records> MarketplaceAdapter::getStatuses() {
    return QtFuture::makeReadyFuture(statuses());
}

QFuture<Records> MarketplaceAdapter::getPriorities() {
    return QtFuture::makeReadyFuture(priorities());
}

// Counts and sums over every repair the unfiltered list returns, with no date check: Pending 100,
// Completed 50 and Cancelled 20 give pending 1, completed 1 and revenue 170, because every
// grand_total is added whatever the status.
QFuture<Record> MarketplaceAdapter::getDashboardStats() {
    return getRepairs().then([](const Records& repairs) {
        int pending = 0;
        int inProgress = 0;
        int completed = 0;
        double revenue = 0;
        for (const QJsonValue& r : repairs) {
            const QString status = jsonText(r, QStringLiteral("status"));
            pending += status == QLatin1String("Pending") ? 1 : 0;
            inProgress += status == QLatin1String("In Progress") ? 1 : 0;
            completed += status == QLatin1String("Completed") ? 1 : 0;
            revenue += jsonNumber(r, QStringLiteral("grand_total"));
        }
        return Record{{QStringLiteral("pending_repairs"), pending},
                      {QStringLiteral("in_progress"), inProgress},
                      {QStringLiteral("completed_today"), completed},
                      {QStringLiteral("total_revenue_today"), revenue},
                      {QStringLiteral("overdue_repairs"), 0}};
    });
}

QFuture<Record> MarketplaceAdapter::getInspectionChecklist(const QString&) {
    return QtFuture::makeReadyFuture(Record{});
}

// Same request as getRepairs with no filters.
QFuture<Records> MarketplaceAdapter::getMyRepairs() {
    return getRepairs();
}

QFuture<Records> MarketplaceAdapter::getOverdueRepairs() {
    return QtFuture::makeReadyFuture(Records{});
}

// Answers at once with a fixed "ok" result; no request is made.
QFuture<Record> MarketplaceAdapter::ensureDefaults() {
    return QtFuture::makeReadyFuture(
        Record{{QStringLiteral("status"), QStringLiteral("ok")},
               {QStringLiteral("message"), QStringLiteral("Marketplace handles defaults")}});
}

namespace {

// One migration run: reads, then posts one record at a time on its own ERP client.
struct PushRun : std::enable_shared_from_this<PushRun> {
    // Used to fetch each full repair before it is posted; stored as a raw pointer, so the adapter
    // must outlive the run.
    MarketplaceAdapter* adapter = nullptr;
    // Context object for every continuation in the run.
    MarketplaceClient* marketplace = nullptr;
    // Client owned by this run, pointed at the target site with its own authorization header.
    std::unique_ptr<RestClient> site;
    Records customers;
    Records repairs;
    // Position within customers during the first phase, then reset to 0 and reused for repairs.
    qsizetype index = 0;
    // Only successful posts are counted; failed ones are logged and skipped.
    int customersCreated = 0;
    int repairsCreated = 0;
    // Receives exactly one result when the run ends, through finish.
    QPromise<PushResult> promise;

    // deleteLater defers the deletion to the client's event loop.
    ~PushRun() {
        // The site client may still be inside its own finished handler: delete it later.
        if (site) {
            site.release()->deleteLater();
        }
    }

    // Publishes the single result and completes the future returned by pushToERPNext.
    void finish(PushResult result) {
        promise.addResult(result);
        promise.finish();
    }

    void fail(const QString& message) {
        // An empty error text is replaced with a generic message.
        finish(PushResult{false, message.isEmpty() ? QStringLiteral("Migration failed") : message});
    }

    // Posts one customer, then calls itself from the answer's continuation, so only one request is
    // in flight at a time; self keeps the run alive until that answer arrives.
    void nextCustomer() {
        auto self = shared_from_this();
        // Once every customer is sent, the index is reset and the repair phase begins.
        if (index >= customers.size()) {
            index = 0;
            nextRepair();
            return;
        }
        // The index moves past this customer before posting, so the next call continues with the
        // following one.
        const QJsonValue c = customers.at(index++);
        // A missing customer_type is sent as "Individual".
        const QString type = jsonText(c, QStringLiteral("customer_type"));
        const QJsonObject doc{
            {QStringLiteral("customer_name"), c.toObject().value(QStringLiteral("customer_name"))},
            {QStringLiteral("mobile_no"), c.toObject().value(QStringLiteral("mobile_no"))},
            {QStringLiteral("email_id"), c.toObject().value(QStringLiteral("email_id"))},
            {QStringLiteral("customer_type"),
             type.isEmpty() ? QStringLiteral("Individual") : type}};
        // Success and failure both move on to the next customer, so one rejected record never
        // stops the migration.
        site->post("/api/resource/Customer", doc)
            .then(marketplace,
                  [self](const QJsonValue&) {
                      ++self->customersCreated;
                      self->nextCustomer();
                  })
            .onFailed(marketplace, [self, c](const HttpError& e) {
                qWarning("Customer %s might already exist or failed: %s",
                         qPrintable(jsonText(c, QStringLiteral("customer_name"))),
                         qPrintable(e.message()));
                self->nextCustomer();
            });
    }

    // Fetches each repair by name, posts it, and recurses the same way; at the end it decides the
    // overall result.
    void nextRepair() {
        auto self = shared_from_this();
        if (index >= repairs.size()) {
            const int total = int(customers.size() + repairs.size());
            // With 3 customers and 2 repairs all rejected, total is 5 and nothing was created, so
            // the run fails; with both lists empty, total is 0 and it reports success with zero
            // counts.
            if (total > 0 && customersCreated + repairsCreated == 0) {
                finish(PushResult{false, QStringLiteral("ERPNext accepted none of the %1 records; "
                                                        "see the log for details.")
                                             .arg(total)});
                return;
            }
            finish(PushResult{true, QStringLiteral("Successfully pushed %1 customers and %2 "
                                                   "repairs to ERPNext.")
                                        .arg(customersCreated)
                                        .arg(repairsCreated)});
            return;
        }
        // Only the name is taken from the list row; the record that is posted comes from
        // getRepair.
        const QString name = jsonText(repairs.at(index++), QStringLiteral("name"));
        adapter->getRepair(name)
            .then(marketplace,
                  [self, name](const Record& full) {
                      Record doc = full;
                      // The marketplace name is dropped and doctype set to "Repair Order"; every
                      // other fetched field goes through unchanged.
                      doc.remove(QStringLiteral("name"));
                      doc.insert(QStringLiteral("doctype"), QStringLiteral("Repair Order"));
                      self->site->post("/api/resource/Repair%20Order", doc)
                          .then(self->marketplace,
                                [self](const QJsonValue&) {
                                    ++self->repairsCreated;
                                    self->nextRepair();
                                })
                          .onFailed(self->marketplace, [self, name](const HttpError& e) {
                              qWarning("Repair %s migration failed: %s", qPrintable(name),
                                       qPrintable(e.message()));
                              self->nextRepair();
                          });
                  })
            .onFailed(marketplace, [self](const HttpError& e) { self->fail(e.message()); });
    }
};

} // namespace

// The promise is started and its future taken before any check, so the caller always receives a
// future, even when the address is rejected.
QFuture<PushResult> MarketplaceAdapter::pushToERPNext(const QString& siteUrl, const QString& apiKey,
                                                      const QString& apiSecret) {
    auto run = std::make_shared<PushRun>();
    run->adapter = this;
    run->marketplace = &m_client;
    run->promise.start();
    QFuture<PushResult> future = run->promise.future();
    // An invalid address ends the run at once, before anything is read.
    if (!RestClient::normalizedBase(siteUrl)) {
        run->promise.addResult(PushResult{
            false, QStringLiteral("The server address is not a valid http or https address")});
        run->promise.finish();
        return future;
    }
    // Its own client: this address and key pair only, none of the stored credentials' steps.
    run->site =
        std::make_unique<RestClient>(QStringLiteral("erpnext-push"), [siteUrl] { return siteUrl; });
    // Builds the header value "token <key>:<secret>" from the two arguments.
    const QByteArray authorization = "token " + apiKey.toUtf8() + ':' + apiSecret.toUtf8();
    run->site->setBeforeSend(
        [authorization](RestRequest& r) { r.headers.insert("Authorization", authorization); });

    // Reads all customers, then all repairs, and starts posting only after both lists have
    // arrived; a failure of either read ends the run through fail, and run is captured by
    // shared_ptr so it outlives this call.
    getCustomers()
        .then(&m_client,
              [this, run](const Records& customers) {
                  run->customers = customers;
                  getRepairs()
                      .then(&m_client,
                            [run](const Records& repairs) {
                                run->repairs = repairs;
                                run->nextCustomer();
                            })
                      .onFailed(&m_client, [run](const HttpError& e) { run->fail(e.message()); });
              })
        .onFailed(&m_client, [run](const HttpError& e) { run->fail(e.message()); });
    return future;
}

} // namespace kelvaro::api
