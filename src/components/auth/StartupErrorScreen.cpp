#include "components/auth/StartupErrorScreen.h"

#include "components/ui/Card.h"
#include "components/ui/Style.h"
#include "i18n/I18n.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvaro::auth {

StartupErrorScreen::StartupErrorScreen(const QString& message, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("startupErrorScreen"));
    auto* outer = new QVBoxLayout(this);
    outer->addStretch(1);
    auto* panel = new ui::Card(this);
    panel->setMinimumWidth(480);
    panel->setMaximumWidth(640);
    QVBoxLayout* layout = panel->body();
    layout->setSpacing(12);

    auto* title = new QLabel(i18n().t(QStringLiteral("startup.title")), panel);
    title->setObjectName(QStringLiteral("startupErrorTitle"));
    ui::setTextRole(title, ui::TextRole::PageTitle);
    auto* line = new QLabel(i18n().t(QStringLiteral("startup.line")), panel);
    line->setObjectName(QStringLiteral("startupErrorLine"));
    ui::setTextRole(line, ui::TextRole::Error);
    for (QLabel* label : {title, line}) {
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }

    auto* detail = new QPlainTextEdit(message, panel);
    detail->setObjectName(QStringLiteral("startupErrorDetail"));
    detail->setReadOnly(true);
    detail->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    detail->setMaximumHeight(200);
    detail->setAccessibleName(i18n().t(QStringLiteral("startup.details")));
    layout->addWidget(detail);

    auto* retry = new QPushButton(i18n().t(QStringLiteral("startup.retry")), panel);
    retry->setObjectName(QStringLiteral("retryButton"));
    retry->setDefault(true);
    ui::setButtonKind(retry, ui::ButtonKind::Primary);
    layout->addWidget(retry, 0, Qt::AlignCenter);
    connect(retry, &QPushButton::clicked, this, &StartupErrorScreen::retryRequested);

    outer->addWidget(panel, 0, Qt::AlignHCenter);
    outer->addStretch(1);
}

} // namespace kelvaro::auth
