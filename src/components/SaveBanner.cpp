#include "components/SaveBanner.h"

#include "components/ui/Style.h"
#include "hooks/SaveStatus.h"
#include "i18n/I18n.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace kelvaro {

// Shows a danger-toned bar while the save status reports a problem, with the reason in the text
// and a retry button. The status's changed signal drives refresh(), and so does a language change.
SaveBanner::SaveBanner(hooks::SaveStatus& status, QWidget* parent)
    : QWidget(parent)
    , m_status(status)
    , m_text(new QLabel(this))
    , m_retry(new QPushButton(this)) {
    setObjectName(QStringLiteral("saveBanner"));
    ui::setSurface(this, ui::Surface::Banner);
    ui::setTone(this, ui::Tone::Danger);
    m_text->setObjectName(QStringLiteral("saveBannerText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_retry->setObjectName(QStringLiteral("saveBannerRetry"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(10);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_retry);
    // The button only asks the status to retry; when a save then succeeds, its changed signal
    // hides the bar.
    connect(m_retry, &QPushButton::clicked, this, [this] { m_status.retry(); });
    connect(&m_status, &hooks::SaveStatus::changed, this, &SaveBanner::refresh);
    refresh();
}

void SaveBanner::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        refresh();
    }
}

void SaveBanner::refresh() {
    const hooks::SaveStatus::Problem problem = m_status.problem();
    // Text is set even while the bar is hidden, so the bar is already up to date when a problem
    // appears.
    setVisible(problem != hooks::SaveStatus::Problem::None);
    m_text->setText(i18n().t(QStringLiteral("save.notOnDisk"),
                             {{QStringLiteral("reason"), m_status.reason()}}));
    m_retry->setText(i18n().t(QStringLiteral("save.retry")));
    m_retry->setAccessibleName(m_retry->text());
}

} // namespace kelvaro
