#pragma once

#include "components/ui/Modal.h"

#include <QFuture>
#include <QJsonValue>
#include <QPointer>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
template <typename T>
class QFutureWatcher;

namespace kelvaro::api {
class MarketplaceApi;
}

namespace kelvaro::marketplace {
class ImageCache;
class RemotePicture;
} // namespace kelvaro::marketplace

namespace kelvaro::pages {

// "Recharger mon compte": a top-up by online payment (not offered yet) or by bank transfer
// backed by a proof, an image uploaded to the marketplace or a web address typed in. The image
// is checked before it is sent (JPG or PNG, at most 5 MB); its upload shows its progress and
// can be cancelled. Closing keeps the method, amount and proof for the next opening.
class RechargeModal : public ui::Modal {
    Q_OBJECT
public:
    enum class Method { None, Online, Transfer };
    static constexpr qint64 MaxProofBytes = 5LL * 1024 * 1024;

    // Why a chosen file is refused before sending, if it is.
    enum class FileCheck { Ok, Unreadable, TooLarge, NotImage };
    static FileCheck checkProofFile(const QString& path); // reads the file's first bytes

    RechargeModal(api::MarketplaceApi& api, marketplace::ImageCache& images, QWidget* owner);

    void setMethod(Method method);
    Method method() const { return m_method; }
    QString proofUrl() const;
    bool isUploading() const { return m_uploading; }
    bool isSending() const { return m_sending; }

    // Checks the file off the interface thread, then uploads it (what choosing a file does).
    void uploadFile(const QString& path);
    void cancelUpload();

signals:
    // A top-up request was accepted by the server.
    void recharged();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void chooseFile();
    void startUpload(const QString& path);
    void setProof(const QString& url);
    void updateState();
    void confirm();

    api::MarketplaceApi& m_api;
    marketplace::ImageCache& m_images;
    Method m_method = Method::None;
    bool m_uploading = false;
    bool m_sending = false;
    quint64 m_uploadGeneration = 0;
    QFuture<QJsonValue> m_upload;

    QRadioButton* m_online;
    QRadioButton* m_transfer;
    QWidget* m_amountRow;
    QLineEdit* m_amount;
    QWidget* m_proofBlock;
    QPushButton* m_uploadArea;
    QWidget* m_progressRow;
    QLabel* m_progressLabel;
    QProgressBar* m_progress;
    QPushButton* m_cancelUpload;
    QWidget* m_preview;
    marketplace::RemotePicture* m_picture;
    QPushButton* m_removeProof;
    QLineEdit* m_proofUrl;
    QPushButton* m_cancel;
    QPushButton* m_confirm;
};

} // namespace kelvaro::pages
