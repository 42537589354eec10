/*
 * Shows a wallet top-up dialog in which the user picks an online or a bank-transfer method. Online
 * only shows a notice on confirm; transfer needs an amount and a proof image address, which is
 * either typed or taken from an upload. An upload goes chooseFile → uploadFile, which checks the
 * file on a worker thread, → startUpload, which sends it through the API with a progress bar, →
 * setProof, which puts the returned address in the URL field. updateState recomputes what is
 * visible and whether confirm is enabled from m_method, m_uploading, m_sending and the URL text,
 * and runs after every change. m_uploadGeneration makes answers from cancelled or replaced uploads
 * do nothing.
 */
#include "pages/wallet/RechargeModal.h"

#include "api/MarketplaceApi.h"
#include "api/MarketplaceClient.h"
#include "components/marketplace/ApiAnswer.h"
#include "components/marketplace/ImageCache.h"
#include "components/marketplace/RemotePicture.h"
#include "components/ui/Dialogs.h"
#include "components/ui/Style.h"
#include "i18n/I18n.h"
#include "i18n/Money.h"
#include "pages/common/TextAlignment.h"
#include "store/Notices.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFile>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QtConcurrent>
#include <QVBoxLayout>

namespace kelvaro::pages {

using namespace marketplace;

namespace {

// Plain text format keeps translated strings from being read as rich text; word wrap lets long
// lines fold inside the dialog.
QLabel* plain(const QString& text, QWidget* parent, ui::TextRole role = ui::TextRole::Body) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    ui::setTextRole(label, role);
    return label;
}

// A method to choose: a radio button and its line below it, in a bordered block.
QRadioButton* methodChoice(const QString& title, const QString& line, const char* name,
                           QWidget* parent, QVBoxLayout* into) {
    // The block and its detail line go into `into`; only the radio is returned, so the caller can
    // put it in a button group and watch its toggles.
    auto* block = new QFrame(parent);
    ui::setSurface(block, ui::Surface::Subtle);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(2);
    auto* radio = new QRadioButton(title, block);
    radio->setObjectName(QLatin1String(name));
    radio->setAccessibleName(title);
    column->addWidget(radio);
    auto* detail = plain(line, block, ui::TextRole::Muted);
    column->addWidget(detail);
    into->addWidget(block);
    return radio;
}

} // namespace

// Static and free of widgets, so it can run on a worker thread. It opens the file, then checks its
// size, then its first bytes; a file of exactly MaxProofBytes passes the size test.
RechargeModal::FileCheck RechargeModal::checkProofFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return FileCheck::Unreadable;
    }
    if (file.size() > MaxProofBytes) {
        return FileCheck::TooLarge;
    }
    // Compares the start with the PNG signature (eight bytes) and the JPEG start marker (three
    // bytes); a file shorter than a signature, an empty one for instance, comes out as NotImage.
    const QByteArray head = file.read(8);
    const bool png = head.startsWith("\x89PNG\r\n\x1a\n");
    const bool jpeg = head.startsWith("\xFF\xD8\xFF");
    return png || jpeg ? FileCheck::Ok : FileCheck::NotImage;
}

// The API and image cache are kept as references, so both must outlive the modal.
RechargeModal::RechargeModal(api::MarketplaceApi& api, ImageCache& images, QWidget* owner)
    : ui::Modal(owner, ui::Modal::Size::Lg)
    , m_api(api)
    , m_images(images) {
    setObjectName(QStringLiteral("rechargeModal"));
    setTitle(i18n().t(QStringLiteral("walletScreen.rechargeTitle")));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(
        plain(i18n().t(QStringLiteral("walletScreen.chooseMethod")), content, ui::TextRole::Muted));
    m_online = methodChoice(i18n().t(QStringLiteral("walletScreen.online")),
                            i18n().t(QStringLiteral("walletScreen.onlineLine")), "onlineMethod",
                            content, column);
    // A build without the operator's account shows a dash rather than a number nobody owns.
    const QString account = api::operatorBankAccount();
    m_transfer = methodChoice(i18n().t(QStringLiteral("walletScreen.transfer")),
                              i18n()
                                  .t(QStringLiteral("walletScreen.rib"))
                                  .arg(account.isEmpty() ? QStringLiteral("—") : account),
                              "transferMethod", content, column);
    // The group is exclusive, so checking one radio unchecks the other; neither is checked at
    // start.
    auto* methods = new QButtonGroup(this);
    methods->addButton(m_online);
    methods->addButton(m_transfer);

    m_amountRow = new QWidget(content);
    auto* amountColumn = new QVBoxLayout(m_amountRow);
    amountColumn->setContentsMargins(0, 0, 0, 0);
    amountColumn->setSpacing(4);
    amountColumn->addWidget(
        plain(i18n().t(QStringLiteral("walletScreen.amount")), m_amountRow, ui::TextRole::Strong));
    m_amount = new QLineEdit(m_amountRow);
    m_amount->setObjectName(QStringLiteral("amountInput"));
    m_amount->setPlaceholderText(i18n().t(QStringLiteral("walletScreen.amountHint")));
    m_amount->setAccessibleName(i18n().t(QStringLiteral("walletScreen.amount")));
    amountColumn->addWidget(m_amount);
    column->addWidget(m_amountRow);

    m_proofBlock = new QWidget(content);
    auto* proofColumn = new QVBoxLayout(m_proofBlock);
    proofColumn->setContentsMargins(0, 0, 0, 0);
    proofColumn->setSpacing(8);
    proofColumn->addWidget(
        plain(i18n().t(QStringLiteral("walletScreen.proof")), m_proofBlock, ui::TextRole::Strong));
    m_uploadArea =
        new QPushButton(i18n().t(QStringLiteral("walletScreen.uploadLong")), m_proofBlock);
    m_uploadArea->setObjectName(QStringLiteral("uploadArea"));
    m_uploadArea->setAccessibleName(i18n().t(QStringLiteral("walletScreen.upload")));
    m_uploadArea->setMinimumHeight(72);
    proofColumn->addWidget(m_uploadArea);

    m_progressRow = new QWidget(m_proofBlock);
    auto* progressLayout = new QHBoxLayout(m_progressRow);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    m_progressLabel = plain(i18n().t(QStringLiteral("walletScreen.uploading")), m_progressRow,
                            ui::TextRole::Muted);
    m_progressLabel->setWordWrap(false);
    progressLayout->addWidget(m_progressLabel);
    m_progress = new QProgressBar(m_progressRow);
    m_progress->setObjectName(QStringLiteral("uploadProgress"));
    m_progress->setAccessibleName(i18n().t(QStringLiteral("walletScreen.uploading")));
    // A 0–0 range shows a busy bar until the upload reports a real range.
    m_progress->setRange(0, 0);
    m_progress->setFixedHeight(10);
    m_progress->setTextVisible(false);
    progressLayout->addWidget(m_progress, 1);
    // Its text is set in updateState, so it follows language changes.
    m_cancelUpload = new QPushButton(m_progressRow);
    m_cancelUpload->setObjectName(QStringLiteral("cancelUploadButton"));
    ui::setButtonKind(m_cancelUpload, ui::ButtonKind::Ghost);
    progressLayout->addWidget(m_cancelUpload);
    proofColumn->addWidget(m_progressRow);

    m_preview = new QWidget(m_proofBlock);
    auto* previewRow = new QHBoxLayout(m_preview);
    previewRow->setContentsMargins(0, 0, 0, 0);
    m_picture = new RemotePicture(images, symbols::Symbol::Package, 120, m_preview);
    m_picture->setObjectName(QStringLiteral("proofPicture"));
    previewRow->addWidget(m_picture);
    m_removeProof = new QPushButton(i18n().t(QStringLiteral("common.delete")), m_preview);
    m_removeProof->setObjectName(QStringLiteral("removeProofButton"));
    m_removeProof->setAccessibleName(m_removeProof->text());
    ui::setButtonKind(m_removeProof, ui::ButtonKind::Danger);
    previewRow->addWidget(m_removeProof, 0, Qt::AlignBottom);
    previewRow->addStretch(1);
    proofColumn->addWidget(m_preview);

    auto* orRow = new QHBoxLayout;
    // Builds rule, label, rule: the label is added only after the first rule, which centres it
    // between two dividers.
    for (int side = 0; side < 2; ++side) {
        auto* rule = new QFrame(m_proofBlock);
        ui::setSurface(rule, ui::Surface::Divider);
        rule->setFixedHeight(1);
        orRow->addWidget(rule, 1);
        if (side == 0) {
            orRow->addWidget(plain(i18n().t(QStringLiteral("walletScreen.orUrl")), m_proofBlock,
                                   ui::TextRole::Muted));
        }
    }
    proofColumn->addLayout(orRow);
    m_proofUrl = new QLineEdit(m_proofBlock);
    m_proofUrl->setObjectName(QStringLiteral("proofUrlInput"));
    m_proofUrl->setPlaceholderText(i18n().t(QStringLiteral("walletScreen.urlHint")));
    m_proofUrl->setAccessibleName(i18n().t(QStringLiteral("walletScreen.urlHint")));
    proofColumn->addWidget(m_proofUrl);
    column->addWidget(m_proofBlock);

    auto* buttons = new QDialogButtonBox(content);
    m_cancel =
        buttons->addButton(i18n().t(QStringLiteral("common.cancel")), QDialogButtonBox::RejectRole);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setAccessibleName(m_cancel->text());
    m_confirm = buttons->addButton(i18n().t(QStringLiteral("walletScreen.confirm")),
                                   QDialogButtonBox::AcceptRole);
    m_confirm->setObjectName(QStringLiteral("confirmRechargeButton"));
    ui::setButtonKind(m_confirm, ui::ButtonKind::Primary);
    column->addWidget(buttons);
    setContent(content);

    // Only the turn-on toggle acts; the other radio's turn-off toggle is ignored, so a switch
    // calls setMethod once.
    connect(m_online, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            setMethod(Method::Online);
        }
    });
    connect(m_transfer, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            setMethod(Method::Transfer);
        }
    });
    connect(m_uploadArea, &QPushButton::clicked, this, &RechargeModal::chooseFile);
    connect(m_cancelUpload, &QPushButton::clicked, this, &RechargeModal::cancelUpload);
    connect(m_removeProof, &QPushButton::clicked, this, [this] { setProof({}); });
    // Typing updates confirm and the upload/preview visibility at once, while the picture fetch
    // below waits for editing to finish.
    connect(m_proofUrl, &QLineEdit::textChanged, this, &RechargeModal::updateState);
    // A typed address is fetched once it is complete, not at every keystroke.
    connect(m_proofUrl, &QLineEdit::editingFinished, this,
            [this] { m_picture->setUrl(proofUrl()); });
    connect(m_cancel, &QPushButton::clicked, this, &RechargeModal::close);
    connect(m_confirm, &QPushButton::clicked, this, &RechargeModal::confirm);
    // Sets the first visibility and enabled state before the dialog is shown.
    updateState();
}

// Also sets the radios so a call from code keeps them in step; from the toggle handlers they
// already match, so setChecked emits nothing further.
void RechargeModal::setMethod(Method method) {
    m_method = method;
    m_online->setChecked(method == Method::Online);
    m_transfer->setChecked(method == Method::Transfer);
    updateState();
}

// Trimmed, so an address of only spaces counts as empty everywhere it is tested.
QString RechargeModal::proofUrl() const {
    return m_proofUrl->text().trimmed();
}

// An empty string clears the field and the picture; this is how the delete button and a finished
// top-up drop the proof.
void RechargeModal::setProof(const QString& url) {
    m_proofUrl->setText(url);
    m_picture->setUrl(proofUrl());
    updateState();
}

void RechargeModal::updateState() {
    const QString cancelText =
        i18n().t(QStringLiteral("wallet.cancelUpload"), QStringLiteral("Cancel upload"));
    // Refreshed here so the text follows a language change.
    m_cancelUpload->setText(cancelText);
    m_cancelUpload->setAccessibleName(cancelText);
    m_amountRow->setVisible(m_method != Method::None);
    m_proofBlock->setVisible(m_method == Method::Transfer);
    // Exactly one of upload area, progress row and preview shows: progress while uploading,
    // otherwise the upload area with no address and the preview with one.
    m_uploadArea->setVisible(!m_uploading && proofUrl().isEmpty());
    m_progressRow->setVisible(m_uploading);
    m_preview->setVisible(!m_uploading && !proofUrl().isEmpty());
    const QString confirmText = m_uploading ? i18n().t(QStringLiteral("walletScreen.wait"))
                                            : i18n().t(QStringLiteral("walletScreen.confirm"));
    // Isolated, so the French text keeps its dots at its end in a right-to-left dialog.
    m_confirm->setText(QChar(0x2066) + confirmText + QChar(0x2069));
    m_confirm->setAccessibleName(confirmText);
    ui::setBusy(m_confirm, m_sending);
    // For example, with Transfer chosen and no address the button is off; with Online it is on,
    // since confirm then only shows a notice.
    m_confirm->setEnabled(!m_sending && !m_uploading && m_method != Method::None &&
                          (m_method != Method::Transfer || !proofUrl().isEmpty()));
}

void RechargeModal::chooseFile() {
    ui::dialogs::chooseFile(this, i18n().t(QStringLiteral("walletScreen.proof")),
                            QStringLiteral("Images (*.jpg *.jpeg *.png)"), this,
                            [this](const QString& path) {
                                // An empty path means the file dialog was dismissed.
                                if (!path.isEmpty()) {
                                    uploadFile(path);
                                }
                            });
}

void RechargeModal::uploadFile(const QString& path) {
    // Only one upload at a time; a second choice while one runs is ignored.
    if (m_uploading) {
        return;
    }
    // The new number is what the check and upload callbacks compare against; cancelUpload bumps it
    // to make them do nothing.
    const quint64 generation = ++m_uploadGeneration;
    m_uploading = true;
    // Resets the bar to busy, since an earlier upload may have left a range and value on it.
    m_progress->setRange(0, 0);
    updateState();
    // The file check runs off the UI thread; the continuation is bound to `this`, so it runs back
    // in the dialog's thread.
    QtConcurrent::run([path] {
        return checkProofFile(path);
    }).then(this, [this, path, generation](FileCheck check) {
        if (generation != m_uploadGeneration) {
            return; // cancelled meanwhile
        }
        if (check == FileCheck::Ok) {
            startUpload(path);
            return;
        }
        m_uploading = false;
        updateState();
        // Any result other than Unreadable or TooLarge here is NotImage.
        switch (check) {
        case FileCheck::Unreadable:
            notify::error(i18n().t(QStringLiteral("catalogInput.fileUnreadable")));
            break;
        case FileCheck::TooLarge:
            notify::error(i18n().t(QStringLiteral("wallet.fileTooLarge")));
            break;
        default:
            notify::error(i18n().t(QStringLiteral("wallet.fileNotImage")));
            break;
        }
    });
}

void RechargeModal::startUpload(const QString& path) {
    // Reads the number uploadFile set without bumping it, so the check and the upload belong to
    // one attempt.
    const quint64 generation = m_uploadGeneration;
    m_upload = m_api.uploadImage(path);
    // The watcher copies the upload's progress range and value onto the bar and deletes itself
    // when the future finishes.
    auto* progress = new QFutureWatcher<QJsonValue>(this);
    connect(progress, &QFutureWatcherBase::progressRangeChanged, m_progress,
            &QProgressBar::setRange);
    connect(progress, &QFutureWatcherBase::progressValueChanged, m_progress,
            &QProgressBar::setValue);
    connect(progress, &QFutureWatcherBase::finished, progress, &QObject::deleteLater);
    progress->setFuture(m_upload);
    whenAnswered(
        this, m_upload,
        [this, generation](const QJsonValue& answer) {
            if (generation != m_uploadGeneration) {
                return;
            }
            m_uploading = false;
            const QString url = answer.toObject().value(QStringLiteral("url")).toString();
            // An answer without a "url" counts as a failed upload.
            if (url.isEmpty()) {
                qWarning("Upload error: the answer has no address");
                notify::error(i18n().t(QStringLiteral("walletScreen.uploadFailed")));
                updateState();
                return;
            }
            // m_uploading is already false, so the updateState inside setProof shows the preview
            // and enables confirm.
            setProof(url);
            notify::success(i18n().t(QStringLiteral("walletScreen.uploaded")));
        },
        [this, generation](const api::HttpError& error) {
            if (generation != m_uploadGeneration) {
                return;
            }
            m_uploading = false;
            qWarning("Upload error: %s", qPrintable(error.message()));
            notify::error(i18n().t(QStringLiteral("walletScreen.uploadFailed")));
            updateState();
        });
}

// The generation is bumped before cancelling so that an answer already on its way is ignored.
void RechargeModal::cancelUpload() {
    if (!m_uploading) {
        return;
    }
    ++m_uploadGeneration;
    m_upload.cancel();
    m_uploading = false;
    updateState();
}

void RechargeModal::confirm() {
    // Online stops here with a notice, before the sending and uploading guards.
    if (m_method == Method::Online) {
        notify::info(i18n().t(QStringLiteral("walletScreen.konnectSoon")));
        return;
    }
    if (m_method != Method::Transfer || m_sending || m_uploading) {
        return;
    }
    // Blank amount or proof gets the generic fill-in message before the amount is parsed.
    if (m_amount->text().trimmed().isEmpty() || proofUrl().isEmpty()) {
        notify::error(i18n().t(QStringLiteral("loyaltySettings.fillAll")));
        return;
    }
    // Nothing, 0 or less is never sent as a top-up.
    const money::Reading amount = money::read(m_amount->text(), money::Positive);
    // The refusal reason becomes the message; the amount is focused and selected so it can be
    // retyped at once.
    if (!amount.ok()) {
        notify::error(
            money::refusalText(amount.refusal, i18n().t(QStringLiteral("walletScreen.amount"))));
        m_amount->setFocus();
        m_amount->selectAll();
        return;
    }
    m_sending = true;
    // Closing is blocked while the request runs, so its answer always finds the dialog open.
    setCloseEnabled(false);
    updateState();
    whenAnswered(
        this,
        m_api.manualRecharge(*amount.amount, proofUrl(),
                             QStringLiteral("Dépôt manuel par virement")),
        [this](const QJsonValue&) {
            m_sending = false;
            setCloseEnabled(true);
            notify::success(i18n().t(QStringLiteral("walletScreen.sent")));
            // Clearing the amount and proof makes a reopened dialog start empty; the chosen method
            // stays.
            m_amount->clear();
            setProof({});
            close();
            emit recharged();
        },
        [this](const api::HttpError& error) {
            m_sending = false;
            setCloseEnabled(true);
            qWarning("Recharge error: %s", qPrintable(error.message()));
            notify::error(i18n().t(QStringLiteral("walletScreen.requestError")));
            updateState();
        });
}

// On a language change updateState rewrites the texts it owns: the cancel-upload and confirm
// buttons.
void RechargeModal::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LayoutDirectionChange) {
        alignLabelsToStart(this);
    } else if (event->type() == QEvent::LanguageChange) {
        updateState();
    }
    ui::Modal::changeEvent(event);
}

// Labels are aligned on each opening as well as on direction changes.
void RechargeModal::showEvent(QShowEvent* event) {
    // The direction is the opener's, taken when the dialog opens.
    alignLabelsToStart(this);
    ui::Modal::showEvent(event);
}

} // namespace kelvaro::pages
