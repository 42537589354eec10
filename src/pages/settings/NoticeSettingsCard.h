#pragma once

#include "components/ui/Card.h"

#include <QHash>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kelvaro {
class SettingsStore;
}

namespace kelvaro::pages {

// The administrator's settings of customer notices and device labels: the shop's name, phone
// and WhatsApp number, the default country code, the label size and the message templates (one
// per status and language; a template left as the built-in one follows the built-in text).
// Nothing is stored before "Save", and nothing at all while a number is refused.
class NoticeSettingsCard : public ui::Card {
public:
    explicit NoticeSettingsCard(SettingsStore& settings, QWidget* parent = nullptr);

    // Stores every field; false (and the reason shown) when a number is refused.
    bool save();

protected:
    void changeEvent(QEvent* event) override;

private:
    QString builtIn(const QString& kindId, const QString& language) const;
    QString draftKey() const;
    void showTemplate();
    void keepTemplate();
    void retranslateUi();

    SettingsStore& m_settings;
    // The templates as edited, by "kind/language"; unchanged ones are absent.
    QHash<QString, QString> m_drafts;
    QString m_shown; // the draft key in the editor

    QLabel* m_line;
    QLabel* m_nameLabel;
    QLineEdit* m_name;
    QLabel* m_phoneLabel;
    QLineEdit* m_phone;
    QLabel* m_whatsAppLabel;
    QLineEdit* m_whatsApp;
    QLabel* m_whatsAppHelp;
    QLabel* m_countryLabel;
    QLineEdit* m_country;
    QLabel* m_sizeLabel;
    QComboBox* m_size;
    QLabel* m_templatesTitle;
    QLabel* m_kindLabel;
    QComboBox* m_kind;
    QLabel* m_languageLabel;
    QComboBox* m_language;
    QLabel* m_textLabel;
    QPlainTextEdit* m_text;
    QLabel* m_placeholders;
    QPushButton* m_reset;
    QLabel* m_error;
    QPushButton* m_save;
};

} // namespace kelvaro::pages
