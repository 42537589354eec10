/*
 * Lets the repair intake describe one or more devices: a type from a fixed grid, a brand and a
 * model from catalogue queries, then a serial number and a password. The RepairStore holds the
 * device entries and which one is current. Widgets write to it through its setters, and its
 * changed signal runs sync, which redraws the current entry and starts brand or model queries only
 * when their key changes. With several entries, syncTabs and syncSummary show one tab and one
 * summary row for each. A modal creates a model, either as a catalogue record through
 * useCreateDevice or, with no brand, as a record kept only in the entry. When a brand list comes
 * back empty, managers can load a starter catalogue.
 */
#include "pages/intake/DeviceStep.h"

#include "components/ui/Card.h"
#include "components/ui/Modal.h"
#include "components/ui/Style.h"
#include "hooks/QueryObserver.h"
#include "hooks/useDevices.h"
#include "hooks/useLocalCatalogue.h"
#include "hooks/usePermissions.h"
#include "i18n/I18n.h"
#include "pages/intake/IntakeTexts.h"
#include "pages/intake/RecordListView.h"
#include "store/LocalAuthStore.h"
#include "store/Notices.h"
#include "store/RepairStore.h"
#include "utils/Futures.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace kelvaro::pages::intake {

namespace {

// Reads a string member. A missing or non-string member gives an empty string.
QString field(const QJsonObject& record, const char* key) {
    return record.value(QLatin1String(key)).toString();
}

// A brand is chosen by its name, else its brand_name; shown by its brand_name, else its name.
QString brandId(const QJsonObject& brand) {
    const QString name = field(brand, "name");
    return name.isEmpty() ? field(brand, "brand_name") : name;
}

// Used for the row text, so a brand with only a name still shows something.
QString brandLabel(const QJsonObject& brand) {
    const QString label = field(brand, "brand_name");
    return label.isEmpty() ? field(brand, "name") : label;
}

// A model is identified by its name, else its device_name.
QString modelId(const QJsonObject& model) {
    const QString name = field(model, "name");
    return name.isEmpty() ? field(model, "device_name") : name;
}

// Plain-text, word-wrapped labels, so catalogue names are shown as typed and long hints wrap.
QLabel* plainLabel(QWidget* parent, const char* name = nullptr) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (name != nullptr) {
        label->setObjectName(QLatin1String(name));
    }
    return label;
}

// A non-object element becomes an empty object.
QList<QJsonObject> objects(const QJsonArray& array) {
    QList<QJsonObject> list;
    list.reserve(array.size());
    for (const QJsonValue& value : array) {
        list.append(value.toObject());
    }
    return list;
}

} // namespace

DeviceStep::DeviceStep(const Services& services, RepairStore& store, QWidget* parent)
    : QWidget(parent)
    , m_services(services)
    , m_store(store) {
    setObjectName(QStringLiteral("deviceStep"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    auto* card = new ui::Card(this);
    auto* head = new QHBoxLayout;
    m_title = plainLabel(card, "deviceStepTitle");
    ui::setTextRole(m_title, ui::TextRole::SectionTitle);
    head->addWidget(m_title, 1);
    m_addDevice = new QPushButton(card);
    m_addDevice->setObjectName(QStringLiteral("addAnotherDeviceButton"));
    head->addWidget(m_addDevice);
    card->body()->addLayout(head);

    m_tabs = new QTabBar(card);
    m_tabs->setObjectName(QStringLiteral("deviceTabs"));
    m_tabs->setTabsClosable(true);
    m_tabs->setExpanding(false);
    m_tabs->setDocumentMode(true);
    card->body()->addWidget(m_tabs);

    m_typeLabel = plainLabel(card);
    ui::setTextRole(m_typeLabel, ui::TextRole::Strong);
    card->body()->addWidget(m_typeLabel);
    auto* types = new QGridLayout;
    types->setSpacing(8);
    // Four buttons to a row: index 5 goes to row 1, column 1. Button i stands for
    // deviceTypes()[i], an order that retranslateUi and sync rely on.
    for (const DeviceType& type : deviceTypes()) {
        auto* button = new QPushButton(card);
        button->setObjectName(QStringLiteral("deviceType_") + type.value);
        button->setCheckable(true);
        const int index = int(m_typeButtons.size());
        types->addWidget(button, index / 4, index % 4);
        m_typeButtons.append(button);
        // The type value is copied into the lambda, so each button writes its own type.
        connect(button, &QPushButton::clicked, this,
                [this, value = type.value] { m_store.setDeviceType(value); });
    }
    card->body()->addLayout(types);

    m_brandArea = new QWidget(card);
    auto* brandLayout = new QVBoxLayout(m_brandArea);
    brandLayout->setContentsMargins(0, 8, 0, 0);
    auto* brandHead = new QHBoxLayout;
    m_brandLabel = plainLabel(m_brandArea);
    ui::setTextRole(m_brandLabel, ui::TextRole::Strong);
    brandHead->addWidget(m_brandLabel, 1);
    // Typing a device in needs no brand, nor any catalogue at all.
    m_typeDevice = new QPushButton(m_brandArea);
    m_typeDevice->setObjectName(QStringLiteral("typeDeviceButton"));
    ui::setButtonKind(m_typeDevice, ui::ButtonKind::Ghost);
    brandHead->addWidget(m_typeDevice);
    brandLayout->addLayout(brandHead);
    m_noBrands = new QFrame(m_brandArea);
    m_noBrands->setObjectName(QStringLiteral("noBrandsHint"));
    ui::setSurface(m_noBrands, ui::Surface::Subtle);
    auto* noBrands = new QVBoxLayout(m_noBrands);
    noBrands->setContentsMargins(12, 10, 12, 10);
    m_noBrandsText = plainLabel(m_noBrands, "noBrandsText");
    noBrands->addWidget(m_noBrandsText);
    auto* noBrandsActions = new QHBoxLayout;
    m_loadStarter = new QPushButton(m_noBrands);
    m_loadStarter->setObjectName(QStringLiteral("loadStarterCatalogueButton"));
    ui::setButtonKind(m_loadStarter, ui::ButtonKind::Primary);
    m_addBrand = new QPushButton(m_noBrands);
    m_addBrand->setObjectName(QStringLiteral("addBrandButton"));
    ui::setButtonKind(m_addBrand, ui::ButtonKind::Secondary);
    noBrandsActions->addWidget(m_loadStarter);
    noBrandsActions->addWidget(m_addBrand);
    noBrandsActions->addStretch(1);
    noBrands->addLayout(noBrandsActions);
    m_noBrands->hide();
    brandLayout->addWidget(m_noBrands);
    m_brands = new RecordListView(m_brandArea);
    m_brands->setObjectName(QStringLiteral("brandList"));
    // Brands have no second line.
    m_brands->setLines(brandLabel, nullptr);
    // A brand row is marked by the same key that setSelectedBrand receives when it is picked, so
    // picking a row marks it.
    m_brands->setChosen([this](const QJsonObject& brand) {
        return brandId(brand) == m_store.getCurrentDevice().brand;
    });
    m_brands->setVisibleRows(5);
    brandLayout->addWidget(m_brands);
    card->body()->addWidget(m_brandArea);

    m_modelArea = new QWidget(card);
    auto* modelLayout = new QVBoxLayout(m_modelArea);
    modelLayout->setContentsMargins(0, 8, 0, 0);
    auto* modelHead = new QHBoxLayout;
    m_modelLabel = plainLabel(m_modelArea);
    ui::setTextRole(m_modelLabel, ui::TextRole::Strong);
    modelHead->addWidget(m_modelLabel, 1);
    m_addModel = new QPushButton(m_modelArea);
    m_addModel->setObjectName(QStringLiteral("addNewModelButton"));
    ui::setButtonKind(m_addModel, ui::ButtonKind::Ghost);
    modelHead->addWidget(m_addModel);
    modelLayout->addLayout(modelHead);
    m_models = new RecordListView(m_modelArea);
    m_models->setObjectName(QStringLiteral("modelList"));
    // The second line is the model member, or the translated device type when the model member is
    // empty.
    m_models->setLines([](const QJsonObject& m) { return deviceModelName(m); },
                       [](const QJsonObject& m) {
                           const QString model = field(m, "model");
                           return model.isEmpty() ? deviceTypeLabel(field(m, "device_type"))
                                                  : model;
                       });
    // Models are compared by modelId on both sides. A device typed in with no brand carries both
    // name and device_name, so it matches too.
    m_models->setChosen([this](const QJsonObject& model) {
        const DeviceEntry& entry = m_store.getCurrentDevice();
        return entry.device && modelId(*entry.device) == modelId(model);
    });
    m_models->setVisibleRows(4);
    modelLayout->addWidget(m_models);
    m_noModels = plainLabel(m_modelArea, "noModelsText");
    ui::setTextRole(m_noModels, ui::TextRole::Muted);
    m_noModels->hide();
    modelLayout->addWidget(m_noModels);
    card->body()->addWidget(m_modelArea);

    m_detailsArea = new QWidget(card);
    auto* details = new QFormLayout(m_detailsArea);
    details->setContentsMargins(0, 8, 0, 0);
    m_serial = new QLineEdit(m_detailsArea);
    m_serial->setObjectName(QStringLiteral("serialNumber"));
    m_password = new QLineEdit(m_detailsArea);
    m_password->setObjectName(QStringLiteral("devicePassword"));
    m_serialLabel = plainLabel(m_detailsArea);
    m_passwordLabel = plainLabel(m_detailsArea);
    details->addRow(m_serialLabel, m_serial);
    details->addRow(m_passwordLabel, m_password);
    card->body()->addWidget(m_detailsArea);
    layout->addWidget(card);

    m_summary = new ui::Card(this);
    m_summary->setObjectName(QStringLiteral("devicesSummary"));
    m_summaryRows = new QVBoxLayout;
    m_summary->body()->addLayout(m_summaryRows);
    layout->addWidget(m_summary);
    layout->addStretch(1);

    // The new-model dialog.
    m_modelModal = new ui::Modal(this, ui::Modal::Size::Md);
    m_modelModal->setObjectName(QStringLiteral("newModelModal"));
    auto* form = new QWidget;
    auto* formLayout = new QFormLayout(form);
    m_modelBrand = new QLineEdit(form);
    m_modelBrand->setObjectName(QStringLiteral("newModelBrand"));
    m_modelBrandLabel = plainLabel(form);
    formLayout->addRow(m_modelBrandLabel, m_modelBrand);
    m_modelName = new QLineEdit(form);
    m_modelName->setObjectName(QStringLiteral("newModelName"));
    m_modelName->setPlaceholderText(i18n().t(QStringLiteral("intake.modelHint")));
    m_modelType = new QComboBox(form);
    m_modelType->setObjectName(QStringLiteral("newModelType"));
    // The item data is the type value, which findData and currentData use. The item texts stay
    // empty until retranslateUi fills them in deviceTypes() order.
    for (const DeviceType& type : deviceTypes()) {
        m_modelType->addItem(QString(), type.value);
    }
    m_modelNameLabel = plainLabel(form);
    m_modelTypeLabel = plainLabel(form);
    formLayout->addRow(m_modelNameLabel, m_modelName);
    formLayout->addRow(m_modelTypeLabel, m_modelType);
    auto* buttons = new QDialogButtonBox(form);
    m_createModel = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    m_createModel->setObjectName(QStringLiteral("createModelButton"));
    ui::setButtonKind(m_createModel, ui::ButtonKind::Primary);
    formLayout->addRow(buttons);
    m_modelModal->setContent(form);

    connect(m_addDevice, &QPushButton::clicked, this, [this] { m_store.addDevice(); });
    // currentChanged gives -1 when the bar loses its last tab; that is never written to the store.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0) {
            m_store.setCurrentDevice(index);
        }
    });
    // The last remaining device cannot be closed, and an index past the store's list is ignored.
    connect(m_tabs, &QTabBar::tabCloseRequested, this, [this](int index) {
        if (m_store.state().devices.size() > 1 && index < m_store.state().devices.size()) {
            m_store.removeDevice(m_store.state().devices.at(index).id);
        }
    });
    connect(m_brands, &RecordListView::picked, this,
            [this](const QJsonObject& brand) { m_store.setSelectedBrand(brandId(brand)); });
    connect(m_models, &RecordListView::picked, this,
            [this](const QJsonObject& model) { m_store.setSelectedDevice(model); });
    connect(m_serial, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_store.setSerialNumber(text); });
    connect(m_password, &QLineEdit::textEdited, this,
            [this](const QString& text) { m_store.setDevicePassword(text); });
    connect(m_addModel, &QPushButton::clicked, this, [this] { openNewModel(); });
    connect(m_typeDevice, &QPushButton::clicked, this, [this] { openNewModel(); });
    // From the no-brands hint, the modal opens with the focus on the brand field.
    connect(m_addBrand, &QPushButton::clicked, this, [this] { openNewModel(true); });
    connect(m_loadStarter, &QPushButton::clicked, this, &DeviceStep::loadStarterCatalogue);
    // The create button stays off while a create is running, even once a name is typed.
    connect(m_modelName, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_createModel->setEnabled(!text.trimmed().isEmpty() && !m_creatingModel);
    });
    // Return and the button both call createModel; its own guard stops a second write while one is
    // running.
    connect(m_modelName, &QLineEdit::returnPressed, this, &DeviceStep::createModel);
    connect(m_createModel, &QPushButton::clicked, this, &DeviceStep::createModel);
    connect(&m_store, &RepairStore::changed, this, &DeviceStep::sync);

    retranslateUi();
    sync();
}

bool DeviceStep::isDone(const RepairStore& store) {
    return !store.completeDevices().isEmpty();
}

void DeviceStep::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
    }
    QWidget::changeEvent(event);
}

void DeviceStep::retranslateUi() {
    const I18n& tr = i18n();
    m_title->setText(tr.t(QStringLiteral("newRepair.device.title")));
    m_addDevice->setText(tr.t(QStringLiteral("newRepair.device.addAnotherDevice")));
    m_typeLabel->setText(tr.t(QStringLiteral("newRepair.device.selectDeviceType")) +
                         QStringLiteral(" *"));
    // Buttons and combo items share deviceTypes() order, so index i gets the same text in both.
    for (qsizetype i = 0; i < m_typeButtons.size(); ++i) {
        m_typeButtons[i]->setText(tr.t(deviceTypes().at(i).key));
        m_modelType->setItemText(int(i), tr.t(deviceTypes().at(i).key));
    }
    m_brandLabel->setText(tr.t(QStringLiteral("newRepair.device.selectBrand")));
    m_brands->setAccessibleName(m_brandLabel->text());
    m_modelLabel->setText(tr.t(QStringLiteral("newRepair.device.selectDevice")));
    m_models->setAccessibleName(m_modelLabel->text());
    m_addModel->setText(QStringLiteral("+ ") +
                        tr.t(QStringLiteral("newRepair.device.addNewDevice")));
    const QString serial = tr.t(QStringLiteral("newRepair.device.serialNumber")) +
                           QStringLiteral(" / ") + tr.t(QStringLiteral("newRepair.device.imei"));
    m_serialLabel->setText(serial);
    m_serial->setAccessibleName(serial);
    m_serialLabel->setBuddy(m_serial);
    m_passwordLabel->setText(tr.t(QStringLiteral("newRepair.device.devicePassword")));
    m_password->setAccessibleName(m_passwordLabel->text());
    m_passwordLabel->setBuddy(m_password);
    m_summary->setTitle(tr.t(QStringLiteral("newRepair.device.devicesSummary")));

    // Both buttons open the same modal and carry the same text.
    m_typeDevice->setText(m_addModel->text());
    m_noBrandsText->setText(tr.t(QStringLiteral("newRepair.device.noBrands")));
    m_noBrands->setAccessibleName(m_noBrandsText->text());
    m_loadStarter->setText(tr.t(QStringLiteral("localAuth.setup.starterCatalogue")));
    m_addBrand->setText(tr.t(QStringLiteral("newRepair.device.addBrand")));
    m_noModels->setText(tr.t(QStringLiteral("newRepair.device.noModels")));
    m_modelBrandLabel->setText(tr.t(QStringLiteral("newRepair.device.brandOptional")));
    m_modelBrand->setAccessibleName(m_modelBrandLabel->text());
    m_modelBrandLabel->setBuddy(m_modelBrand);

    m_modelModal->setTitle(tr.t(QStringLiteral("newRepair.device.addNewDevice")));
    m_modelNameLabel->setText(tr.t(QStringLiteral("newRepair.device.deviceName")) +
                              QStringLiteral(" *"));
    m_modelName->setAccessibleName(tr.t(QStringLiteral("newRepair.device.deviceName")));
    m_modelNameLabel->setBuddy(m_modelName);
    m_modelTypeLabel->setText(tr.t(QStringLiteral("newRepair.device.deviceType")));
    m_modelType->setAccessibleName(m_modelTypeLabel->text());
    m_modelTypeLabel->setBuddy(m_modelType);
    m_createModel->setText(tr.t(QStringLiteral("devices.createDevice")));

    QList<QPushButton*> buttons = m_typeButtons;
    buttons << m_addDevice << m_addModel << m_typeDevice << m_loadStarter << m_addBrand
            << m_createModel;
    for (QPushButton* button : buttons) {
        button->setAccessibleName(button->text());
    }
    // Tab labels and summary rows contain translated words, so they are rebuilt here as well.
    syncTabs();
    syncSummary();
}

void DeviceStep::sync() {
    const DeviceEntry& entry = m_store.getCurrentDevice();
    for (qsizetype i = 0; i < m_typeButtons.size(); ++i) {
        m_typeButtons[i]->setChecked(deviceTypes().at(i).value == entry.deviceType);
    }
    // Brands appear once a type is chosen, models once a brand is chosen too. queryBrands and
    // queryModels return early when their key is unchanged, so running sync on each store change
    // does not restart the queries.
    const bool typed = !entry.deviceType.isEmpty();
    m_brandArea->setVisible(typed);
    if (typed) {
        queryBrands(entry.deviceType);
    }
    const bool branded = typed && !entry.brand.isEmpty();
    m_modelArea->setVisible(branded);
    m_typeDevice->setVisible(!branded); // the model list has its own button then
    if (branded) {
        queryModels(entry.deviceType, entry.brand);
    }
    // Serial and password apply only once a model is set; the fields are written only when the
    // store holds other text, so the cursor stays put while typing.
    m_detailsArea->setVisible(entry.device.has_value());
    if (m_serial->text() != entry.serialNumber) {
        m_serial->setText(entry.serialNumber);
    }
    if (m_password->text() != entry.devicePassword) {
        m_password->setText(entry.devicePassword);
    }
    m_brands->refreshMarks();
    m_models->refreshMarks();
    syncEmptyHints();
    syncTabs();
    syncSummary();
}

// The bar shows only with two or more devices. Signals are blocked so removing, adding or
// selecting tabs here does not write back to the store through currentChanged. Extra tabs go from
// the end, then each remaining tab gets its entry's label, and the store's currentDeviceIndex is
// selected.
void DeviceStep::syncTabs() {
    const NewRepairState& s = m_store.state();
    const bool several = s.devices.size() > 1;
    m_tabs->setVisible(several);
    const QSignalBlocker blocker(m_tabs);
    while (m_tabs->count() > s.devices.size()) {
        m_tabs->removeTab(m_tabs->count() - 1);
    }
    for (qsizetype i = 0; i < s.devices.size(); ++i) {
        const QString label = entryLabel(s.devices.at(i), int(i) + 1);
        if (i >= m_tabs->count()) {
            m_tabs->addTab(label);
        } else if (m_tabs->tabText(int(i)) != label) {
            m_tabs->setTabText(int(i), label);
        }
        m_tabs->setTabToolTip(int(i), label);
    }
    m_tabs->setCurrentIndex(s.currentDeviceIndex);
}

void DeviceStep::syncSummary() {
    const NewRepairState& s = m_store.state();
    m_summary->setVisible(s.devices.size() > 1);
    // Every row widget is deleted and rebuilt on each call, so the rows never outlive or lag
    // behind the store's entries.
    while (QLayoutItem* item = m_summaryRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (s.devices.size() < 2) {
        return;
    }
    const I18n& tr = i18n();
    for (qsizetype i = 0; i < s.devices.size(); ++i) {
        const DeviceEntry& entry = s.devices.at(i);
        // A row reads like "<entry label> — <brand> • 2 <services>  ✓". The services part shows
        // only when the entry has defects, and the mark is the incomplete text when the entry is
        // not complete.
        QString line =
            entryLabel(entry, int(i) + 1) + QStringLiteral(" — ") +
            (entry.brand.isEmpty() ? tr.t(QStringLiteral("newRepair.device.noBrandSelected"))
                                   : entry.brand);
        if (!entry.defects.isEmpty()) {
            line += QStringLiteral(" • ") + QString::number(entry.defects.size()) +
                    QLatin1Char(' ') + tr.t(QStringLiteral("newRepair.services.services"));
        }
        line += QStringLiteral("  ") + (entry.isComplete()
                                            ? QStringLiteral("✓")
                                            : tr.t(QStringLiteral("newRepair.device.incomplete")));
        auto* label = plainLabel(m_summary, "deviceSummaryRow");
        label->setText(line);
        m_summaryRows->addWidget(label);
    }
}

void DeviceStep::queryBrands(const QString& type) {
    // Unchanged type: the running query and its list stay.
    if (m_queriedType == type) {
        return;
    }
    // The key is stored before the services check, so without a cache or backends sync does not
    // retry each time. The list is emptied at once so brands of the previous type never show under
    // the new one.
    m_queriedType = type;
    delete m_brandsQuery;
    m_brands->records()->setRecords({});
    if (m_services.queryCache == nullptr || m_services.backends == nullptr) {
        // With no query, m_brandsQuery stays null and syncEmptyHints shows no hint, only an empty
        // list.
        return;
    }
    m_brandsQuery = hooks::useBrands(m_services, type, this);
    connect(m_brandsQuery, &hooks::QueryObserver::changed, this, &DeviceStep::showBrands);
    showBrands();
}

void DeviceStep::queryModels(const QString& type, const QString& brand) {
    // Keyed on type and brand together; a change to either one starts a fresh query and empties
    // the list.
    const std::pair<QString, QString> key{type, brand};
    if (m_queriedModels == key) {
        return;
    }
    m_queriedModels = key;
    delete m_modelsQuery;
    m_models->records()->setRecords({});
    if (m_services.queryCache == nullptr || m_services.backends == nullptr) {
        return;
    }
    m_modelsQuery = hooks::useDevices(m_services, brand, type, this);
    connect(m_modelsQuery, &hooks::QueryObserver::changed, this, &DeviceStep::showModels);
    showModels();
}

void DeviceStep::showBrands() {
    // Until the query has data, the emptied list stays.
    if (m_brandsQuery && m_brandsQuery->hasData()) {
        m_brands->records()->setRecords(objects(m_brandsQuery->data<QJsonArray>()));
    }
    syncEmptyHints();
}

void DeviceStep::showModels() {
    if (m_modelsQuery && m_modelsQuery->hasData()) {
        m_models->records()->setRecords(objects(m_modelsQuery->data<QJsonArray>()));
    }
    syncEmptyHints();
}

void DeviceStep::syncEmptyHints() {
    // Only an answered query that came back empty is a hint; a list still loading is not.
    const bool noBrands =
        m_brandsQuery && m_brandsQuery->hasData() && m_brands->records()->rowCount() == 0;
    m_noBrands->setVisible(noBrands);
    m_brands->setVisible(!noBrands);
    // The starter catalogue is the catalogue managers' to load.
    const bool manager = m_services.localAuth != nullptr &&
                         hooks::usePermissions(*m_services.localAuth).canManageCatalog;
    m_loadStarter->setVisible(manager);
    // Disabled while a load runs, as loadStarterCatalogue also returns early then.
    m_loadStarter->setEnabled(!m_loadingStarter);
    const bool noModels =
        m_modelsQuery && m_modelsQuery->hasData() && m_models->records()->rowCount() == 0;
    m_noModels->setVisible(noModels);
    m_models->setVisible(!noModels);
}

void DeviceStep::loadStarterCatalogue() {
    // A second click while loading is ignored.
    if (m_loadingStarter) {
        return;
    }
    m_loadingStarter = true;
    ui::setBusy(m_loadStarter, true);
    // The catalogue's lists are marked stale by the write: the brand list refills itself.
    whenFinished(
        this, hooks::useSeedCatalogue(m_services),
        [this](int) {
            m_loadingStarter = false;
            ui::setBusy(m_loadStarter, false);
            notify::success(i18n().t(QStringLiteral("localAuth.setup.starterLoaded")));
            syncEmptyHints();
        },
        [this](const QString& message) {
            // The message from the catalogue goes to the log. The notice shows a translated text,
            // and the button becomes usable again for another try.
            qWarning("Starter catalogue error: %s", qPrintable(message));
            m_loadingStarter = false;
            ui::setBusy(m_loadStarter, false);
            notify::error(i18n().t(QStringLiteral("localAuth.setup.starterFailed")));
            syncEmptyHints();
        });
}

void DeviceStep::openNewModel(bool brandFirst) {
    const DeviceEntry& entry = m_store.getCurrentDevice();
    m_modelBrand->setText(entry.brand);
    // With no type on the entry, the type starts as Smartphone. If findData finds no item it
    // returns -1, and max turns that into the first item.
    const int type = m_modelType->findData(entry.deviceType.isEmpty() ? QStringLiteral("Smartphone")
                                                                      : entry.deviceType);
    m_modelType->setCurrentIndex(std::max(0, type));
    // The name field keeps any text left from an earlier opening, since it is cleared only after a
    // create; the button follows that text.
    m_createModel->setEnabled(!m_modelName->text().trimmed().isEmpty());
    m_modelModal->open();
    if (brandFirst) {
        m_modelBrand->setFocus();
    } else {
        m_modelName->setFocus();
    }
}

void DeviceStep::createModel() {
    const QString name = m_modelName->text().trimmed();
    // Guards against a blank name and against a second call while a create is running.
    if (name.isEmpty() || m_creatingModel) {
        return;
    }
    // The entry id is taken now, so the answer goes to the entry that opened the modal even if the
    // current device changes in the meantime.
    const QString entryId = m_store.getCurrentDevice().id;
    const QString brand = m_modelBrand->text().trimmed();
    const QString type = m_modelType->currentData().toString();
    if (brand.isEmpty()) {
        // A device of no brand is this repair's alone: there is no catalogue entry to make.
        const QJsonObject device{{QStringLiteral("name"), name},
                                 {QStringLiteral("device_name"), name},
                                 {QStringLiteral("brand"), QString()},
                                 {QStringLiteral("device_type"), type}};
        m_store.updateDeviceEntry(entryId, [&](DeviceEntry& e) {
            e.brand.clear();
            e.device = device;
        });
        m_modelName->clear();
        m_modelModal->close();
        return;
    }
    const QJsonObject fields{{QStringLiteral("device_name"), name},
                             {QStringLiteral("brand"), brand},
                             {QStringLiteral("device_type"), type}};
    // While the write runs, the button is busy and the modal cannot be closed; finish undoes all
    // three on success and on failure.
    m_creatingModel = true;
    ui::setBusy(m_createModel, true);
    m_modelModal->setCloseEnabled(false);
    auto finish = [this] {
        m_creatingModel = false;
        ui::setBusy(m_createModel, false);
        m_createModel->setEnabled(!m_modelName->text().trimmed().isEmpty());
        m_modelModal->setCloseEnabled(true);
    };
    whenFinished(
        this, hooks::useCreateDevice(m_services, fields),
        [this, entryId, brand, finish](const QJsonObject& device) {
            finish();
            m_store.updateDeviceEntry(entryId, [&](DeviceEntry& e) {
                // The brand stored on the new record wins, and the typed brand is used when the
                // answer has none.
                const QString stored = device.value(QStringLiteral("brand")).toString();
                e.brand = stored.isEmpty() ? brand : stored;
                e.device = device;
            });
            m_modelName->clear();
            m_modelModal->close();
        },
        [finish](const QString&) { finish(); }); // the notice is the catalogue's; stays open
}

} // namespace kelvaro::pages::intake
