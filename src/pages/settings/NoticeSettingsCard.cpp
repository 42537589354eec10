/*
 * Shows and stores the shop's notice settings: form fields filled from the SettingsStore through
 * the notices getters, and one template editor whose kind and language combos choose which
 * template it holds. Edits stay in m_drafts, keyed "kind/language", and nothing reaches the store
 * until save. showTemplate always calls keepTemplate first, so the text being left is kept before
 * the next one loads. save checks the country code and the WhatsApp number before writing
 * anything. retranslateUi fills every visible text; it runs at construction and on each
 * LanguageChange.
 */
#include "pages/settings/NoticeSettingsCard.h"

#include "components/repair/NoticeTexts.h"
#include "components/ui/Style.h"
#include "i18n/I18n.h"
#include "notices/NoticeSettings.h"
#include "store/Notices.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>

namespace kelvaro::pages {

namespace {

// An empty name skips setObjectName. PlainText keeps catalogue or stored text from being read as
// rich text.
QLabel* plainLabel(QWidget* parent, const char* name = "", ui::TextRole role = ui::TextRole::Body) {
    auto* l = new QLabel(parent);
    if (*name != '\0') {
        l->setObjectName(QLatin1String(name));
    }
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    ui::setTextRole(l, role);
    return l;
}

QLineEdit* field(QWidget* parent, const char* name, const QString& value) {
    auto* f = new QLineEdit(value, parent);
    f->setObjectName(QLatin1String(name));
    return f;
}

} // namespace

NoticeSettingsCard::NoticeSettingsCard(SettingsStore& settings, QWidget* parent)
    : ui::Card(parent)
    , m_settings(settings) {
    setObjectName(QStringLiteral("noticeSettingsCard"));
    m_line = plainLabel(this, "", ui::TextRole::Muted);
    body()->addWidget(m_line);

    auto* form = new QFormLayout;
    m_nameLabel = plainLabel(this);
    m_name = field(this, "shopNameInput", notices::shopName(settings));
    form->addRow(m_nameLabel, m_name);
    m_phoneLabel = plainLabel(this);
    // The stored phone alone: without one, messages take the WhatsApp number.
    m_phone = field(this, "shopPhoneInput", {});
    const QString storedPhone = notices::shopPhone(settings);
    if (storedPhone != notices::shopWhatsApp(settings)) {
        m_phone->setText(storedPhone);
    }
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    form->addRow(m_phoneLabel, m_phone);
    m_whatsAppLabel = plainLabel(this);
    m_whatsApp = field(this, "shopWhatsAppInput", notices::shopWhatsApp(settings));
    m_whatsApp->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_whatsApp->setPlaceholderText(QStringLiteral("+216 ..."));
    form->addRow(m_whatsAppLabel, m_whatsApp);
    m_whatsAppHelp = plainLabel(this, "", ui::TextRole::Muted);
    form->addRow(QString(), m_whatsAppHelp);
    m_countryLabel = plainLabel(this);
    m_country = field(this, "countryCodeInput", notices::defaultCountryCode(settings));
    m_country->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    form->addRow(m_countryLabel, m_country);
    m_sizeLabel = plainLabel(this);
    m_size = new QComboBox(this);
    m_size->setObjectName(QStringLiteral("labelSizeInput"));
    for (const notices::LabelSize& size : notices::labelSizes()) {
        // Items start without text; retranslateUi names them by index, so this order must match
        // labelSizes() there.
        m_size->addItem(QString(), size.id);
    }
    // When the stored id is not among labelSizes, findData gives -1 and the combo shows no
    // selection.
    m_size->setCurrentIndex(m_size->findData(notices::labelSize(settings).id));
    form->addRow(m_sizeLabel, m_size);
    for (QWidget* input : {static_cast<QWidget*>(m_phone), static_cast<QWidget*>(m_whatsApp),
                           static_cast<QWidget*>(m_country)}) {
        // Numbers read left to right in every language.
        input->setLayoutDirection(Qt::LeftToRight);
    }
    body()->addLayout(form);

    m_templatesTitle = plainLabel(this, "", ui::TextRole::SectionTitle);
    body()->addWidget(m_templatesTitle, 0, Qt::AlignLeading);
    auto* choice = new QFormLayout;
    m_kindLabel = plainLabel(this);
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QStringLiteral("templateKindInput"));
    for (const notices::NoticeKind kind : notices::AllNoticeKinds) {
        // Each item's data is the kind id; retranslateUi builds the item's text from it.
        m_kind->addItem(QString(), notices::kindId(kind));
    }
    choice->addRow(m_kindLabel, m_kind);
    m_languageLabel = plainLabel(this);
    m_language = new QComboBox(this);
    m_language->setObjectName(QStringLiteral("templateLanguageInput"));
    for (const I18n::Language& language : I18n::languages()) {
        // Language names come from I18n::languages() and are not retranslated later.
        m_language->addItem(language.name, language.code);
    }
    choice->addRow(m_languageLabel, m_language);
    body()->addLayout(choice);
    m_textLabel = plainLabel(this, "", ui::TextRole::Strong);
    body()->addWidget(m_textLabel, 0, Qt::AlignLeading);
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName(QStringLiteral("templateTextInput"));
    m_text->setTabChangesFocus(true);
    m_text->setFixedHeight(110);
    // The buddy lets the label's mnemonic move focus to the editor.
    m_textLabel->setBuddy(m_text);
    body()->addWidget(m_text);
    m_placeholders = plainLabel(this, "", ui::TextRole::Muted);
    // Mouse selection lets the placeholder names be copied into a template.
    m_placeholders->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body()->addWidget(m_placeholders);
    m_reset = new QPushButton(this);
    m_reset->setObjectName(QStringLiteral("templateResetButton"));
    ui::setButtonKind(m_reset, ui::ButtonKind::Secondary);
    body()->addWidget(m_reset, 0, Qt::AlignLeading);

    m_error = plainLabel(this, "noticeSettingsError", ui::TextRole::Error);
    m_error->hide();
    body()->addWidget(m_error);
    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("saveNoticeSettingsButton"));
    ui::setButtonKind(m_save, ui::ButtonKind::Primary);
    body()->addWidget(m_save, 0, Qt::AlignTrailing);

    // Each change of kind or language reruns showTemplate, which first keeps the text under the
    // key that was on show.
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this] { showTemplate(); });
    connect(m_language, &QComboBox::currentIndexChanged, this, [this] { showTemplate(); });
    // Reset only puts the built-in text in the editor. It becomes a draft at the next keep and is
    // stored only by save.
    connect(m_reset, &QPushButton::clicked, this, [this] {
        m_text->setPlainText(
            builtIn(m_kind->currentData().toString(), m_language->currentData().toString()));
    });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    // std::max falls back to the first language when the display language is not listed. If the
    // index changes, this fires showTemplate once before the explicit call below.
    m_language->setCurrentIndex(std::max(0, m_language->findData(i18n().displayLanguage())));
    retranslateUi();
    showTemplate();
}

// Reads the catalogue of the template's language, not of the interface, under "notices.template."
// plus the kind id.
QString NoticeSettingsCard::builtIn(const QString& kindId, const QString& language) const {
    return repair::catalogueText(language, QStringLiteral("notices.template.") + kindId);
}

// For example, kind id K with language ar gives "K/ar"; save splits keys at this slash.
QString NoticeSettingsCard::draftKey() const {
    return m_kind->currentData().toString() + QLatin1Char('/') +
           m_language->currentData().toString();
}

// The editor's text joins the drafts before another template is shown or the card saves.
void NoticeSettingsCard::keepTemplate() {
    // m_shown is empty until the first showTemplate, so the first call stores no draft.
    if (!m_shown.isEmpty()) {
        m_drafts.insert(m_shown, m_text->toPlainText());
    }
}

void NoticeSettingsCard::showTemplate() {
    keepTemplate();
    m_shown = draftKey();
    const QString kindId = m_kind->currentData().toString();
    const QString language = m_language->currentData().toString();
    // value() gives an empty string for a missing key. contains() tells a draft the user emptied
    // apart from one that does not exist, so an emptied draft stays empty.
    QString shown = m_drafts.value(m_shown);
    if (!m_drafts.contains(m_shown)) {
        // Maps the id back to its enum. If no kind matches, shown stays empty.
        for (const notices::NoticeKind kind : notices::AllNoticeKinds) {
            if (notices::kindId(kind) == kindId) {
                shown = notices::storedTemplate(m_settings, kind, language);
            }
        }
    }
    // The chosen text and the built-in one both go to notices::effectiveTemplate, and the editor
    // shows its result.
    m_text->setPlainText(notices::effectiveTemplate(shown, builtIn(kindId, language)));
    // The template's own language decides how it reads, whatever the interface's.
    m_text->setLayoutDirection(QLocale(language).textDirection());
}

bool NoticeSettingsCard::save() {
    const I18n& tr = i18n();
    // An empty result from normaliseCountryCode counts as a refused code.
    const QString country = notices::normaliseCountryCode(m_country->text());
    QString error;
    if (country.isEmpty()) {
        error = tr.t(QStringLiteral("settings.invalidCountryCode"));
    } else if (!m_whatsApp->text().trimmed().isEmpty() &&
               !notices::normalisePhone(m_whatsApp->text(), country).isValid()) {
        error = tr.t(QStringLiteral("settings.invalidWhatsApp"));
    }
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
    // On a refusal, nothing is written and the reason stays visible until the next save.
    if (!error.isEmpty()) {
        return false;
    }
    notices::setDefaultCountryCode(m_settings, country);
    notices::setShopWhatsApp(m_settings, m_whatsApp->text());
    // Reads the number back, so the field shows it in the form the store keeps.
    m_whatsApp->setText(notices::shopWhatsApp(m_settings));
    m_country->setText(country);
    notices::setShopName(m_settings, m_name->text());
    notices::setShopPhone(m_settings, m_phone->text());
    notices::setLabelSize(m_settings, m_size->currentData().toString());
    // Keeps the editor's current text, which no combo change has stored yet.
    keepTemplate();
    for (auto it = m_drafts.cbegin(); it != m_drafts.cend(); ++it) {
        // section(0, 0) takes the text before the first slash and section(1) the rest, so "K/ar"
        // gives kind K and language ar.
        const QString kindId = it.key().section(QLatin1Char('/'), 0, 0);
        const QString language = it.key().section(QLatin1Char('/'), 1);
        for (const notices::NoticeKind kind : notices::AllNoticeKinds) {
            if (notices::kindId(kind) == kindId) {
                // The built-in text as it is stays the built-in one, so it follows its updates.
                const bool asBuiltIn = it.value().trimmed() == builtIn(kindId, language).trimmed();
                // m_drafts is not cleared, so every later save writes the same drafts again.
                notices::setStoredTemplate(m_settings, kind, language,
                                           asBuiltIn ? QString() : it.value());
            }
        }
    }
    notify::success(tr.t(QStringLiteral("settings.noticesSaved")));
    return true;
}

// Retranslates first, then lets the card's base class handle the event.
void NoticeSettingsCard::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
    }
    ui::Card::changeEvent(event);
}

void NoticeSettingsCard::retranslateUi() {
    const I18n& tr = i18n();
    setTitle(tr.t(QStringLiteral("settings.noticesTitle")));
    m_line->setText(tr.t(QStringLiteral("settings.noticesLine")));
    // Each label's text also serves as its input's accessible name.
    const auto named = [](QLabel* label, QWidget* input, const QString& text) {
        label->setText(text);
        input->setAccessibleName(text);
    };
    named(m_nameLabel, m_name, tr.t(QStringLiteral("settings.shopName")));
    named(m_phoneLabel, m_phone, tr.t(QStringLiteral("settings.shopPhone")));
    named(m_whatsAppLabel, m_whatsApp, tr.t(QStringLiteral("settings.shopWhatsApp")));
    m_whatsAppHelp->setText(tr.t(QStringLiteral("settings.shopWhatsAppHelp")));
    named(m_countryLabel, m_country, tr.t(QStringLiteral("settings.countryCode")));
    named(m_sizeLabel, m_size, tr.t(QStringLiteral("settings.labelSize")));
    const QList<notices::LabelSize> sizes = notices::labelSizes();
    // Bounded by both counts. For a size of 50 by 25 mm, "50" and "25" fill the width and height
    // of settings.labelSizeOption.
    for (int i = 0; i < m_size->count() && i < sizes.size(); ++i) {
        m_size->setItemText(
            i,
            tr.t(QStringLiteral("settings.labelSizeOption"),
                 {{QStringLiteral("width"), QString::number(sizes.at(i).millimetres.width())},
                  {QStringLiteral("height"), QString::number(sizes.at(i).millimetres.height())}}));
    }
    m_templatesTitle->setText(tr.t(QStringLiteral("settings.templatesTitle")));
    named(m_kindLabel, m_kind, tr.t(QStringLiteral("settings.templateKind")));
    // Item i's text is the catalogue entry "notices.kinds." plus its kind id.
    for (int i = 0; i < m_kind->count(); ++i) {
        m_kind->setItemText(
            i, tr.t(QStringLiteral("notices.kinds.") + m_kind->itemData(i).toString()));
    }
    named(m_languageLabel, m_language, tr.t(QStringLiteral("settings.templateLanguage")));
    named(m_textLabel, m_text, tr.t(QStringLiteral("settings.templateText")));
    // Placeholder names are joined with ", " into the catalogue's "list" slot.
    m_placeholders->setText(
        tr.t(QStringLiteral("settings.templatePlaceholders"),
             {{QStringLiteral("list"), notices::placeholders().join(QStringLiteral(", "))}}));
    m_reset->setText(tr.t(QStringLiteral("settings.templateReset")));
    m_reset->setAccessibleName(m_reset->text());
    m_save->setText(tr.t(QStringLiteral("common.save")));
    m_save->setAccessibleName(m_save->text());
}

} // namespace kelvaro::pages
