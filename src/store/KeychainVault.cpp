/*
 * Maps each vault call onto one QtKeychain job under the service name and bridges the job's
 * finished signal to a QFuture through a QPromise. Each method starts the promise, configures and
 * launches a self-deleting job, and returns the future at once. The result is delivered later,
 * when the job reports back.
 */
#include "store/KeychainVault.h"

#include <qt6keychain/keychain.h>

#include <QPromise>

#include <memory>

namespace kelvaro {

KeychainVault::KeychainVault(QString service, QObject* parent)
    : CredentialVault(parent)
    , m_service(std::move(service)) {}

QFuture<CredentialVault::ReadResult> KeychainVault::read(const QString& key) {
    // Shared ownership keeps the promise alive after this method returns, until the lambda holding
    // a copy has delivered the result.
    auto promise = std::make_shared<QPromise<ReadResult>>();
    // The promise is started before the future is handed out, so callers see it as running.
    promise->start();
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    connect(job, &QKeychain::Job::finished, this, [promise, job](QKeychain::Job*) {
        ReadResult result;
        if (job->error() == QKeychain::NoError) {
            result.status = ReadStatus::Found;
            result.value = job->textData();
        } else if (job->error() == QKeychain::EntryNotFound) {
            result.status = ReadStatus::NotFound;
        } else {
            // Any other failure leaves status at Unavailable and keeps the library's message.
            result.error = job->errorString();
        }
        promise->addResult(result);
        promise->finish();
    });
    job->start();
    return promise->future();
}

QFuture<bool> KeychainVault::write(const QString& key, const QString& value) {
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    job->setTextData(value);
    connect(job, &QKeychain::Job::finished, this, [promise, job](QKeychain::Job*) {
        promise->addResult(job->error() == QKeychain::NoError);
        promise->finish();
    });
    job->start();
    return promise->future();
}

QFuture<bool> KeychainVault::remove(const QString& key) {
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(key);
    connect(job, &QKeychain::Job::finished, this, [promise, job](QKeychain::Job*) {
        // Deleting an absent key still counts as success, since the key is gone either way.
        promise->addResult(job->error() == QKeychain::NoError ||
                           job->error() == QKeychain::EntryNotFound);
        promise->finish();
    });
    job->start();
    return promise->future();
}

} // namespace kelvaro
