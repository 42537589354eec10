/*
 * A dialog for adding a new offer or changing an existing one, built as a form inside ui::Modal.
 * Choosing a brand calls chooseBrand, which requests that brand's devices; choosing a device calls
 * chooseDevice, which requests that device's parts. Two generation counters let each request drop
 * answers that a newer choice or clearForm has superseded. The load counters feed updateState,
 * which decides which lists are enabled. openToChange replays the chain with the offer's device
 * and part ids. submit validates through portal::offerBody, sends an add or an update depending on
 * m_offerId, and emits saved on success.
 */
#include "pages/vendorportal/VendorProductModal.h"

#include "api/MarketplaceApi.h"
#include "components/marketplace/ApiAnswer.h"
#include "components/ui/Style.h"
#include "i18n/I18n.h"
#include "pages/common/TextAlignment.h"
#include "pages/vendorportal/PortalLogic.h"
#include "store/Notices.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvaro::pages {

using namespace marketplace;

namespace {

// Rebuilds a combo with a prompt at index 0 whose data is an empty string. It then adds one entry,
// labelled by its "name" field, for each record with a non-empty valueKey. Records without that
// key are skipped, so an empty array leaves only the prompt.
void fill(QComboBox* list, const QString& prompt, const QJsonArray& records, const char* valueKey) {
    list->clear();
    list->addItem(prompt, QString());
    for (const QJsonValue& v : records) {
        const QJsonObject o = v.toObject();
        const QString value = o.value(QLatin1String(valueKey)).toString();
        if (!value.isEmpty()) {
            list->addItem(o.value(QStringLiteral("name")).toString(), value);
        }
    }
}

// Selects the entry whose data equals value and falls back to index 0 when nothing matches. For
// lists filled by fill, index 0 is the prompt.
void select(QComboBox* list, const QString& value) {
    const int at = list->findData(value);
    list->setCurrentIndex(at < 0 ? 0 : at);
}

} // namespace

// Keeps a reference to the API, so the API object must outlive the dialog.
VendorProductModal::VendorProductModal(api::MarketplaceApi& api, QWidget* owner)
    : ui::Modal(owner, ui::Modal::Size::Lg)
    , m_api(api) {
    setObjectName(QStringLiteral("vendorProductModal"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    form->setVerticalSpacing(8);
    // Creates a combo or line edit, names it, uses the row label as its accessible name and
    // appends the row to the form.
    const auto list = [&](const QString& label, const char* name) {
        auto* box = new QComboBox(content);
        box->setObjectName(QLatin1String(name));
        box->setAccessibleName(label);
        form->addRow(label, box);
        return box;
    };
    const auto field = [&](const QString& label, const char* name) {
        auto* edit = new QLineEdit(content);
        edit->setObjectName(QLatin1String(name));
        edit->setAccessibleName(label);
        form->addRow(label, edit);
        return edit;
    };
    m_brand = list(i18n().t(QStringLiteral("vendorScreen.brand")), "brandList");
    m_device = list(i18n().t(QStringLiteral("vendorScreen.model")), "deviceList");
    m_part = list(i18n().t(QStringLiteral("vendorScreen.part")), "partList");
    // Unlike the other lists, quality has no prompt entry. Its data values are the uppercase grade
    // codes that go into the offer.
    m_quality = list(i18n().t(QStringLiteral("vendorScreen.qualityField")), "qualityList");
    m_quality->addItem(i18n().t(QStringLiteral("vendorScreen.oem")), QStringLiteral("OEM"));
    m_quality->addItem(i18n().t(QStringLiteral("vendorScreen.premium")), QStringLiteral("PREMIUM"));
    m_quality->addItem(i18n().t(QStringLiteral("vendorScreen.standard")),
                       QStringLiteral("STANDARD"));
    m_quality->addItem(i18n().t(QStringLiteral("vendorScreen.economy")), QStringLiteral("ECONOMY"));
    m_price = field(i18n().t(QStringLiteral("vendorScreen.priceField")), "priceInput");
    m_stock = field(i18n().t(QStringLiteral("vendorScreen.stockField")), "stockInput");
    // Built by hand rather than with field, because it needs a placeholder and a muted hint under
    // it, so its form row is a small column widget.
    m_discount = new QLineEdit(content);
    m_discount->setObjectName(QStringLiteral("discountInput"));
    m_discount->setAccessibleName(i18n().t(QStringLiteral("vendorScreen.discount")));
    m_discount->setPlaceholderText(i18n().t(QStringLiteral("vendorScreen.discountHint")));
    auto* discountBox = new QWidget(content);
    auto* discountColumn = new QVBoxLayout(discountBox);
    discountColumn->setContentsMargins(0, 0, 0, 0);
    discountColumn->setSpacing(4);
    discountColumn->addWidget(m_discount);
    auto* hint = new QLabel(i18n().t(QStringLiteral("vendorScreen.noDiscount")), discountBox);
    hint->setTextFormat(Qt::PlainText);
    ui::setTextRole(hint, ui::TextRole::Muted);
    discountColumn->addWidget(hint);
    form->addRow(i18n().t(QStringLiteral("vendorScreen.discount")), discountBox);
    m_sku = field(i18n().t(QStringLiteral("vendorScreen.skuField")), "skuInput");
    column->addLayout(form);

    auto* buttons = new QDialogButtonBox(content);
    m_cancel =
        buttons->addButton(i18n().t(QStringLiteral("common.cancel")), QDialogButtonBox::RejectRole);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setAccessibleName(m_cancel->text());
    m_submit =
        buttons->addButton(i18n().t(QStringLiteral("common.add")), QDialogButtonBox::AcceptRole);
    m_submit->setObjectName(QStringLiteral("submitOfferButton"));
    ui::setButtonKind(m_submit, ui::ButtonKind::Primary);
    column->addWidget(buttons);
    setContent(content);

    // Only the user's choices reload the lists below; filling them from code does not.
    connect(m_brand, &QComboBox::activated, this,
            [this] { chooseBrand(m_brand->currentData().toString()); });
    // Passes the chosen device id. An empty id, from the prompt entry, clears the part list
    // without a request.
    connect(m_device, &QComboBox::activated, this,
            [this] { chooseDevice(m_device->currentData().toString()); });
    // Cancel only closes the dialog. The form is reset by the next openToAdd or openToChange, or
    // after a successful save.
    connect(m_cancel, &QPushButton::clicked, this, &VendorProductModal::close);
    connect(m_submit, &QPushButton::clicked, this, &VendorProductModal::submit);
    // Leaves the lists prompt-only and the grade at its default before the dialog is first shown.
    clearForm();
}

// Stores the brands so clearForm can refill from them. Afterwards it reselects the current brand,
// so a reload while the dialog is open keeps the user's choice; if that brand is no longer listed,
// the prompt is selected.
void VendorProductModal::setBrands(const QJsonArray& brands) {
    m_brands = brands;
    const QString current = m_brand->currentData().toString();
    fill(m_brand, i18n().t(QStringLiteral("vendorScreen.selectBrand")), brands, "slug");
    select(m_brand, current);
}

// Bumping both generations makes any device or part answer still in flight ignore itself, and
// zeroing the load counters re-enables the lists. Clearing m_offerId puts the dialog back in add
// mode.
void VendorProductModal::clearForm() {
    ++m_deviceGeneration;
    ++m_partGeneration;
    m_deviceLoads = 0;
    m_partLoads = 0;
    m_offerId.clear();
    fill(m_brand, i18n().t(QStringLiteral("vendorScreen.selectBrand")), m_brands, "slug");
    fill(m_device, i18n().t(QStringLiteral("vendorScreen.selectModel")), {}, "id");
    fill(m_part, i18n().t(QStringLiteral("vendorScreen.selectPart")), {}, "id");
    // PREMIUM is the default grade for a new offer.
    select(m_quality, QStringLiteral("PREMIUM"));
    m_price->clear();
    m_stock->clear();
    m_discount->clear();
    m_sku->clear();
    updateState();
}

// Once the button text is changed, updateState runs again so the submit button's accessible name
// follows the new text.
void VendorProductModal::openToAdd() {
    clearForm();
    setTitle(i18n().t(QStringLiteral("vendorScreen.addProduct")));
    m_submit->setText(i18n().t(QStringLiteral("common.add")));
    updateState();
    open();
}

// Order matters here. clearForm empties m_offerId, so the id is set after it, and isChanging()
// then makes updateState disable the three lists.
void VendorProductModal::openToChange(const QJsonObject& offer) {
    clearForm();
    m_offerId = offer.value(QStringLiteral("id")).toString();
    setTitle(i18n().t(QStringLiteral("vendorScreen.editProduct")));
    m_submit->setText(i18n().t(QStringLiteral("common.save")));
    select(m_quality, offer.value(QStringLiteral("quality")).toString());
    // Numbers are written in the input locale without group separators. For example, 1500.5
    // appears as "1500,5" rather than "1 500,5" in a locale with a comma decimal.
    QLocale locale = portal::inputLocale();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    const auto number = [&](const char* key) {
        const QJsonValue v = offer.value(QLatin1String(key));
        // A missing or non-numeric field leaves its edit empty.
        return v.isDouble() ? locale.toString(v.toDouble(), 'g', 12) : QString();
    };
    m_price->setText(number("price"));
    m_stock->setText(number("stock"));
    m_discount->setText(number("discount"));
    m_sku->setText(offer.value(QStringLiteral("sku")).toString());
    const QJsonObject part = offer.value(QStringLiteral("canonicalPart")).toObject();
    const QJsonObject device = part.value(QStringLiteral("device")).toObject();
    // The slug is read from canonicalPart.device.brand.slug; if any level is missing, the slug is
    // empty.
    const QString slug =
        device.value(QStringLiteral("brand")).toObject().value(QStringLiteral("slug")).toString();
    updateState();
    // The dialog opens before the chain starts, so it appears at once while devices and parts
    // load.
    open();
    // Without a slug, the brand, device and part lists all stay at their prompts.
    if (!slug.isEmpty()) {
        chooseBrand(slug, device.value(QStringLiteral("id")).toString(),
                    offer.value(QStringLiteral("canonicalPartId")).toString());
    }
}

// Starts a new device generation and also invalidates any part request, since the part list
// belongs to the old brand. thenDevice and thenPart carry the ids to select once each level has
// loaded; both are empty when the user makes the choice.
void VendorProductModal::chooseBrand(const QString& slug, const QString& thenDevice,
                                     const QString& thenPart) {
    const quint64 generation = ++m_deviceGeneration;
    ++m_partGeneration;
    m_partLoads = 0;
    if (m_brand->findData(slug) < 0 && !slug.isEmpty()) {
        // The offer's brand before the brand list arrived: shown by its slug until then.
        m_brand->addItem(slug, slug);
    }
    select(m_brand, slug);
    fill(m_device, i18n().t(QStringLiteral("vendorScreen.selectModel")), {}, "id");
    fill(m_part, i18n().t(QStringLiteral("vendorScreen.selectPart")), {}, "id");
    // Choosing the prompt entry, which has an empty slug, empties both dependent lists without a
    // request.
    if (slug.isEmpty()) {
        m_deviceLoads = 0;
        updateState();
        return;
    }
    // Keeps the device list disabled and isLoadingDevices() true until the answer or the error
    // arrives.
    m_deviceLoads = 1;
    updateState();
    whenAnswered(
        this, m_api.getDevices(slug),
        [this, generation, thenDevice, thenPart](const QJsonValue& answer) {
            // A newer chooseBrand or clearForm has bumped the generation, so this answer is stale
            // and must not overwrite the lists.
            if (generation != m_deviceGeneration) {
                return;
            }
            m_deviceLoads = 0;
            fill(m_device, i18n().t(QStringLiteral("vendorScreen.selectModel")), answer.toArray(),
                 "id");
            updateState();
            // In change mode, continues the chain to the offer's device now that the device list
            // can hold it.
            if (!thenDevice.isEmpty()) {
                chooseDevice(thenDevice, thenPart);
            }
        },
        [this, generation, thenDevice](const api::HttpError& error) {
            if (generation != m_deviceGeneration) {
                return;
            }
            m_deviceLoads = 0;
            updateState();
            // The log text separates a user's choice from the change-mode chain, which is the only
            // caller that passes a device id.
            qWarning(thenDevice.isEmpty() ? "Failed to load devices: %s"
                                          : "Error loading hierarchy for edit: %s",
                     qPrintable(error.message()));
        });
}

// Only the part generation is bumped, so a device answer still in flight for the same brand is not
// discarded.
void VendorProductModal::chooseDevice(const QString& deviceId, const QString& thenPart) {
    const quint64 generation = ++m_partGeneration;
    select(m_device, deviceId);
    fill(m_part, i18n().t(QStringLiteral("vendorScreen.selectPart")), {}, "id");
    // currentIndex() <= 0 also covers an id missing from the device list. In that case select fell
    // back to the prompt, so no parts are requested.
    if (deviceId.isEmpty() || m_device->currentIndex() <= 0) {
        m_partLoads = 0;
        updateState();
        return;
    }
    m_partLoads = 1;
    updateState();
    whenAnswered(
        this, m_api.getCanonicalParts(deviceId),
        [this, generation, thenPart](const QJsonValue& answer) {
            if (generation != m_partGeneration) {
                return;
            }
            m_partLoads = 0;
            fill(m_part, i18n().t(QStringLiteral("vendorScreen.selectPart")), answer.toArray(),
                 "id");
            // Preselects the offer's part; if it is not listed, select falls back to the prompt.
            if (!thenPart.isEmpty()) {
                select(m_part, thenPart);
            }
            updateState();
        },
        [this, generation, thenPart](const api::HttpError& error) {
            if (generation != m_partGeneration) {
                return;
            }
            m_partLoads = 0;
            updateState();
            qWarning(thenPart.isEmpty() ? "Failed to load parts: %s"
                                        : "Error loading hierarchy for edit: %s",
                     qPrintable(error.message()));
        });
}

// Derives every enabled state from the current mode, selections, load counters and m_sending, so
// it must run after any of these changes. For example, in add mode with a brand chosen and devices
// loaded, the device list is enabled but the part list stays off until a device is chosen.
void VendorProductModal::updateState() {
    // A change keeps the offer's part: the three lists only show it.
    const bool choosing = !isChanging() && !m_sending;
    m_brand->setEnabled(choosing);
    m_device->setEnabled(choosing && m_brand->currentIndex() > 0 && m_deviceLoads == 0);
    m_part->setEnabled(choosing && m_device->currentIndex() > 0 && m_partLoads == 0);
    // Refreshed here because openToAdd and openToChange switch the button text between add and
    // save.
    m_submit->setAccessibleName(m_submit->text());
    ui::setBusy(m_submit, m_sending);
    // The dialog cannot be closed while a save is in flight.
    setCloseEnabled(!m_sending);
}

// Ignores a second click or call while a save is pending.
void VendorProductModal::submit() {
    if (m_sending) {
        return;
    }
    portal::OfferInput input;
    input.canonicalPartId = m_part->currentData().toString();
    input.quality = m_quality->currentData().toString();
    input.price = m_price->text();
    input.stock = m_stock->text();
    input.discount = m_discount->text();
    input.sku = m_sku->text();
    const bool adding = !isChanging();
    // offerBody turns the raw field texts into a request body or a refusal message. A refusal is
    // shown to the user and nothing is sent.
    const portal::OfferBody body = portal::offerBody(input, adding);
    if (!body.refusal.isEmpty()) {
        notify::error(body.refusal);
        return;
    }
    // The form stays busy until one of the two callbacks clears m_sending.
    m_sending = true;
    updateState();
    const QFuture<QJsonValue> request =
        adding ? m_api.addPart(body.body) : m_api.updatePart(m_offerId, body.body);
    whenAnswered(
        this, request,
        [this, adding](const QJsonValue&) {
            // On success the form is reset and closed before saved is emitted, so listeners find a
            // closed, add-mode dialog.
            m_sending = false;
            notify::success(adding ? i18n().t(QStringLiteral("vendorScreen.productAdded"))
                                   : i18n().t(QStringLiteral("vendorScreen.productUpdated")));
            clearForm();
            close();
            emit saved();
        },
        [this](const api::HttpError& error) {
            // The form stays filled and becomes editable again, so the user can correct it and
            // retry.
            m_sending = false;
            updateState();
            qWarning("Error saving product: %s", qPrintable(error.message()));
            // Shows the server's own message when it has one, and the generic save error
            // otherwise.
            notify::error(error.serverMessage().isEmpty()
                              ? i18n().t(QStringLiteral("vendorScreen.saveError"))
                              : error.serverMessage());
        });
}

// Keeps label alignment in step with direction changes while the dialog is open.
void VendorProductModal::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LayoutDirectionChange) {
        alignLabelsToStart(this);
    }
    ui::Modal::changeEvent(event);
}

void VendorProductModal::showEvent(QShowEvent* event) {
    // The direction is the opener's, taken when the dialog opens.
    alignLabelsToStart(this);
    ui::Modal::showEvent(event);
}

} // namespace kelvaro::pages
