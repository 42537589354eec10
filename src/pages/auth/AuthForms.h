#pragma once

#include <QColor>
#include <QIcon>
#include <QList>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

// Pieces the account screens share (setup, login, the user form).
namespace kelvaro::pages {

// The notice shown for an e-mail field holding something that is not an e-mail address, in
// the displayed language.
QString invalidEmailMessage();

// Puts the e-mail field's value, without surrounding white space, into `email`. Returns false
// (after posting the invalid-address notice) when a non-empty value is not an e-mail address.
bool takeEmail(const QLineEdit* field, QString& email);

// While busy the button shows a small spinner beside its label and is disabled.
void setButtonBusy(QPushButton* button, bool busy);

// A show/hide control switching `fields` between hidden and plain text.
QToolButton* passwordToggle(const QList<QLineEdit*>& fields, QWidget* parent);
// Sets the toggle's accessible name and tooltip for its state (after a language change).
void retranslatePasswordToggle(QToolButton* toggle);

// A field label that names `field` for assistive technology and moves focus to it.
void nameField(QLabel* label, QLineEdit* field, const QString& text);

// A shield (administrators, access denied), drawn in `colour`.
QIcon shieldIcon(const QColor& colour, int size = 16);

// The product name as the account screens show it above their card.
QLabel* productTitle(QWidget* parent);

} // namespace kelvaro::pages
