/*
 * Framed panel styled through its role property, with a title label above a nested body layout
 * that callers fill.
 */
#include "components/ui/Card.h"

#include "components/ui/Style.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kelvaro::ui {

Card::Card(QWidget* parent)
    : Card(QString(), parent) {}

Card::Card(const QString& title, QWidget* parent)
    : QFrame(parent) {
    setProperty("role", QStringLiteral("card"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("cardTitle"));
    m_title->setTextFormat(Qt::PlainText);
    setTextRole(m_title, TextRole::SectionTitle);
    layout->addWidget(m_title);
    // The body is nested so its items sit closer together (8) than the gap between title and body
    // (12).
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(8);
    layout->addLayout(m_body);
    setTitle(title);
}

void Card::setTitle(const QString& title) {
    m_title->setText(title);
    // An empty title hides the label, so no blank row or spacing sits above the body.
    m_title->setVisible(!title.isEmpty());
}

QString Card::title() const {
    return m_title->text();
}

} // namespace kelvaro::ui
