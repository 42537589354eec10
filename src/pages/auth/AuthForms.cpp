/*
 * Builds the small widgets and checks that the setup, login and user-form screens share.
 * passwordToggle connects a checkable tool button that switches its fields' echo mode, then calls
 * retranslatePasswordToggle, which sets the tooltip, accessible name and eye icon from the checked
 * state; that call must be repeated after a language change. takeEmail trims and validates the
 * e-mail field and posts the translated invalidEmailMessage itself, so callers only need to return
 * on false. The eye and shield icons are painted in code, so they need no image files.
 */
#include "pages/auth/AuthForms.h"

#include "components/ui/Style.h"
#include "components/ui/Theme.h"
#include "i18n/I18n.h"
#include "store/Notices.h"
#include "utils/EmailAddress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>

namespace kelvaro::pages {

namespace {

// An eye, open or struck through, drawn so it needs no image file.
QIcon eyeIcon(bool struck) {
    // The eye is laid out on a fixed 32-pixel canvas in its own coordinates, whatever size the
    // button later shows it at.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(ui::theme::Muted, 2.4);
    painter.setPen(pen);
    QPainterPath eye;
    eye.moveTo(4, 16);
    eye.quadTo(16, 4, 28, 16);
    eye.quadTo(16, 28, 4, 16);
    painter.drawPath(eye);
    painter.drawEllipse(QPointF(16, 16), 4.5, 4.5);
    // The struck eye goes with the checked state, where the text is shown and the tooltip offers
    // to hide it.
    if (struck) {
        painter.drawLine(QPointF(6, 26), QPointF(26, 6));
    }
    return QIcon(pixmap);
}

} // namespace

QString invalidEmailMessage() {
    const QString language = i18n().displayLanguage();
    // Any language other than fr or ar, including an empty one, falls back to English.
    if (language == QLatin1String("fr")) {
        return QStringLiteral("Veuillez saisir une adresse e-mail valide.");
    }
    if (language == QLatin1String("ar")) {
        return QStringLiteral("يرجى إدخال عنوان بريد إلكتروني صالح.");
    }
    return QStringLiteral("Please enter a valid email address.");
}

bool takeEmail(const QLineEdit* field, QString& email) {
    email = field->text().trimmed();
    // An empty field passes, so each caller decides whether an address is required.
    if (!email.isEmpty() && !isValidEmail(email)) {
        notify::error(invalidEmailMessage());
        return false;
    }
    return true;
}

void setButtonBusy(QPushButton* button, bool busy) {
    ui::setBusy(button, busy);
}

void retranslatePasswordToggle(QToolButton* toggle) {
    // Checked means the text is visible, so the tooltip offers to hide it, and the reverse when
    // unchecked.
    const QString text = i18n().t(toggle->isChecked() ? QStringLiteral("common.hidePassword")
                                                      : QStringLiteral("common.showPassword"));
    toggle->setToolTip(text);
    toggle->setAccessibleName(text);
    toggle->setIcon(eyeIcon(toggle->isChecked()));
}

QToolButton* passwordToggle(const QList<QLineEdit*>& fields, QWidget* parent) {
    auto* toggle = new QToolButton(parent);
    toggle->setObjectName(QStringLiteral("showPasswordButton"));
    toggle->setCheckable(true);
    toggle->setAutoRaise(true);
    toggle->setFocusPolicy(Qt::StrongFocus);
    // The lambda keeps its own copy of the field list and uses the toggle as its context, so the
    // connection ends with the toggle; the fields themselves must outlive it.
    QObject::connect(toggle, &QToolButton::toggled, toggle, [toggle, fields](bool shown) {
        for (QLineEdit* field : fields) {
            field->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
        }
        retranslatePasswordToggle(toggle);
    });
    // Run once here because toggled fires only on a change, and the new button starts unchecked
    // with no icon or tooltip.
    retranslatePasswordToggle(toggle);
    return toggle;
}

void nameField(QLabel* label, QLineEdit* field, const QString& text) {
    label->setText(text);
    label->setTextFormat(Qt::PlainText);
    label->setBuddy(field);
    QString name = text;
    // Asterisks mark required fields on the visible label; they are stripped so assistive
    // technology reads only the name, e.g. "Email *" becomes "Email".
    name.remove(QLatin1Char('*'));
    field->setAccessibleName(name.trimmed());
}

QIcon shieldIcon(const QColor& colour, int size) {
    // Drawn at twice the requested size on a 24-unit grid scaled to fill the canvas, e.g. size 16
    // gives a 32-pixel pixmap and a factor of 32/24, about 1.33.
    QPixmap pixmap(size * 2, size * 2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size * 2 / 24.0, size * 2 / 24.0);
    QPen pen(colour, 2);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    QPainterPath shield;
    shield.moveTo(12, 2.5);
    shield.lineTo(20, 5.5);
    shield.lineTo(20, 11);
    shield.cubicTo(20, 16, 16.5, 19.5, 12, 21.5);
    shield.cubicTo(7.5, 19.5, 4, 16, 4, 11);
    shield.lineTo(4, 5.5);
    shield.closeSubpath();
    painter.drawPath(shield);
    painter.end();
    return QIcon(pixmap);
}

QLabel* productTitle(QWidget* parent) {
    // The name is a fixed literal with no translation key, so it reads the same in every language.
    auto* title = new QLabel(QStringLiteral("Kelvaro"), parent);
    title->setObjectName(QStringLiteral("productTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    ui::setTextRole(title, ui::TextRole::Display);
    return title;
}

} // namespace kelvaro::pages
