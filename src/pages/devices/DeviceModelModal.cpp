/*
 * Creates a device or edits a local device model in one form with a brand list, a name and a type.
 * openForNew and openForEdit both go through fill, which rebuilds the brand choices, selects the
 * brand and type, and opens the dialog; m_model decides which request submit sends. updateSubmit
 * keeps submit enabled only with a non-blank name and a real brand selected, and setRunning locks
 * the form while a request runs. On success the localDeviceModels query is invalidated, the dialog
 * closes and saved is emitted.
 */
#include "pages/devices/DeviceModelModal.h"

#include "components/ui/Style.h"
#include "hooks/QueryCache.h"
#include "hooks/useDevices.h"
#include "i18n/I18n.h"
#include "records/DeviceType.h"
#include "utils/Futures.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvaro::pages {

namespace {

// The seven types as screens and backends write them, with the local vocabulary beside.
const QList<std::pair<QString, QString>>& typeLabels() {
    // Built once on first use. The list order is the type combo's item order, so fill and
    // retranslateUi address items by the same index.
    static const QList<std::pair<QString, QString>> labels{
        {QStringLiteral("Smartphone"), QStringLiteral("smartphone")},
        {QStringLiteral("Tablet"), QStringLiteral("tablet")},
        {QStringLiteral("Laptop"), QStringLiteral("laptop")},
        {QStringLiteral("Desktop"), QStringLiteral("desktop")},
        {QStringLiteral("Smartwatch"), QStringLiteral("smartwatch")},
        {QStringLiteral("Gaming Console"), QStringLiteral("console")},
        {QStringLiteral("Other"), QStringLiteral("other")},
    };
    return labels;
}

} // namespace

DeviceModelModal::DeviceModelModal(const Services& services, QWidget* owner)
    : ui::Modal(owner, Size::Md)
    , m_services(services) {
    setObjectName(QStringLiteral("deviceModelModal"));
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    m_brand = new QComboBox(content);
    m_brand->setObjectName(QStringLiteral("deviceBrandField"));
    m_name = new QLineEdit(content);
    m_name->setObjectName(QStringLiteral("deviceNameField"));
    m_type = new QComboBox(content);
    m_type->setObjectName(QStringLiteral("deviceTypeField"));
    // Each item stores the first string as its data. Its visible text is set later from the second
    // string in retranslateUi.
    for (const auto& [label, local] : typeLabels()) {
        m_type->addItem(QString(), label);
    }
    m_brandLabel = new QLabel(content);
    m_nameLabel = new QLabel(content);
    m_typeLabel = new QLabel(content);
    for (QLabel* label : {m_brandLabel, m_nameLabel, m_typeLabel}) {
        label->setTextFormat(Qt::PlainText);
    }
    m_brandLabel->setBuddy(m_brand);
    m_nameLabel->setBuddy(m_name);
    m_typeLabel->setBuddy(m_type);
    form->addRow(m_brandLabel, m_brand);
    form->addRow(m_nameLabel, m_name);
    form->addRow(m_typeLabel, m_type);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(content);
    m_cancel = buttons->addButton(QDialogButtonBox::Cancel);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_submit = buttons->addButton(QDialogButtonBox::Ok);
    m_submit->setObjectName(QStringLiteral("submitButton"));
    m_submit->setDefault(true);
    ui::setButtonKind(m_submit, ui::ButtonKind::Primary);
    layout->addWidget(buttons);
    setContent(content);

    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (!m_running) {
            close();
        }
    });
    connect(m_submit, &QPushButton::clicked, this, &DeviceModelModal::submit);
    connect(m_name, &QLineEdit::returnPressed, this, &DeviceModelModal::submit);
    connect(m_name, &QLineEdit::textChanged, this, &DeviceModelModal::updateSubmit);
    // Changing the brand can enable or disable submit, just as editing the name does.
    connect(m_brand, &QComboBox::currentIndexChanged, this, &DeviceModelModal::updateSubmit);
    retranslateUi();
}

void DeviceModelModal::fill(const QList<DeviceBrand>& brands, const QString& brandId,
                            const QString& name, const QString& type) {
    m_brand->clear();
    // Index 0 is a prompt with empty data, which updateSubmit treats as no brand chosen.
    m_brand->addItem(i18n().t(QStringLiteral("devicesScreen.selectBrand")), QString());
    for (const DeviceBrand& brand : brands) {
        m_brand->addItem(brand.name, brand.id);
    }
    // findData returns -1 for a brand id that is not in the list, and std::max turns that into the
    // prompt at index 0.
    m_brand->setCurrentIndex(std::max(0, m_brand->findData(brandId)));
    m_name->setText(name);
    int typeIndex = 0;
    // Selects the entry whose second string equals the normalized type. Without a match, index 0
    // stays selected; if several entries match, the last one wins.
    for (int i = 0; i < typeLabels().size(); ++i) {
        if (typeLabels().at(i).second == normalizeDeviceType(type)) {
            typeIndex = i;
        }
    }
    m_type->setCurrentIndex(typeIndex);
    // setRunning(false) ends with updateSubmit, so submit reflects the freshly filled name and
    // brand.
    setRunning(false);
    retranslateUi();
    open();
    m_name->setFocus();
}

void DeviceModelModal::openForNew(const QList<DeviceBrand>& brands) {
    m_model.reset();
    // A new device starts with no brand, an empty name and the Smartphone type.
    fill(brands, QString(), QString(), QStringLiteral("Smartphone"));
}

void DeviceModelModal::openForEdit(const DeviceModel& model, const QList<DeviceBrand>& brands) {
    m_model = model;
    // The model's brand id, name and stored type seed the form.
    fill(brands, model.brandId, model.name, model.deviceType);
}

void DeviceModelModal::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
    }
    ui::Modal::changeEvent(event);
}

void DeviceModelModal::retranslateUi() {
    const I18n& t = i18n();
    setTitle(isEditing() ? i18n().t(QStringLiteral("devicesScreen.editDevice"))
                         : t.t(QStringLiteral("devices.addDevice")));
    m_brandLabel->setText(t.t(QStringLiteral("devices.brand")) + QStringLiteral(" *"));
    m_brand->setAccessibleName(t.t(QStringLiteral("devices.brand")));
    m_nameLabel->setText(t.t(QStringLiteral("devices.deviceName")) + QStringLiteral(" *"));
    m_name->setAccessibleName(t.t(QStringLiteral("devices.deviceName")));
    m_name->setPlaceholderText(i18n().t(QStringLiteral("devicesScreen.deviceHint")));
    m_typeLabel->setText(t.t(QStringLiteral("devices.deviceType")));
    m_type->setAccessibleName(m_typeLabel->text());
    for (int i = 0; i < typeLabels().size(); ++i) {
        // Item text comes from the devices.types. key plus the second string; for example, the
        // Gaming Console entry uses devices.types.console.
        m_type->setItemText(i, t.t(QStringLiteral("devices.types.") + typeLabels().at(i).second));
    }
    m_cancel->setText(t.t(QStringLiteral("common.cancel")));
    m_cancel->setAccessibleName(m_cancel->text());
    m_submit->setText(isEditing() ? t.t(QStringLiteral("common.save"))
                                  : t.t(QStringLiteral("devices.createDevice")));
    m_submit->setAccessibleName(m_submit->text());
}

void DeviceModelModal::updateSubmit() {
    // For example, the name "Pixel" with the prompt still selected leaves submit disabled until a
    // brand is picked.
    m_submit->setEnabled(!m_running && !m_name->text().trimmed().isEmpty() &&
                         !m_brand->currentData().toString().isEmpty());
}

void DeviceModelModal::setRunning(bool running) {
    m_running = running;
    // The type combo is locked too, although updateSubmit does not look at it.
    for (QWidget* w : std::initializer_list<QWidget*>{m_brand, m_name, m_type, m_cancel}) {
        w->setEnabled(!running);
    }
    setCloseEnabled(!running);
    ui::setBusy(m_submit, running);
    updateSubmit();
}

void DeviceModelModal::submit() {
    if (m_running || !m_submit->isEnabled() || !isOpen()) {
        return;
    }
    // All three values are read before setRunning disables the inputs.
    const QString name = m_name->text();
    const QString brandId = m_brand->currentData().toString();
    const QString label = m_type->currentData().toString();
    setRunning(true);
    auto done = [this](const auto&) {
        setRunning(false);
        close();
        if (m_services.queryCache) {
            m_services.queryCache->invalidateQueries({QStringLiteral("localDeviceModels")});
        }
        emit saved();
    };
    if (m_model) {
        // An update sends the model id, the brand id, the name and normalizeDeviceType applied to
        // the type combo's data.
        whenFinished(this,
                     hooks::useUpdateDeviceModel(m_services, m_model->id, brandId, name,
                                                 normalizeDeviceType(label)),
                     done, [this](const QString& message) {
                         // Failures are logged, and the form is unlocked with its values kept for
                         // another try.
                         qWarning("Failed to update device: %s", qPrintable(message));
                         setRunning(false);
                     });
    } else {
        // A create sends a JSON object instead. It carries the brand's shown name rather than its
        // id, and the type data exactly as stored in the list, such as Gaming Console.
        const QString brandName = m_brand->currentText();
        whenFinished(this,
                     hooks::useCreateDevice(m_services, {{QStringLiteral("device_name"), name},
                                                         {QStringLiteral("brand"), brandName},
                                                         {QStringLiteral("device_type"), label}}),
                     done, [this](const QString& message) {
                         qWarning("Failed to create device: %s", qPrintable(message));
                         setRunning(false);
                     });
    }
}

} // namespace kelvaro::pages
