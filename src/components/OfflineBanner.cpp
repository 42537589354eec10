/*
 * Draws the top bar that reflects network state and the offline queue. refresh() reruns whenever
 * the offline store, the auth store, the network tracker or the language changes. It reads the
 * backend mode and the pending count, then shows either an information line (online, with records
 * waiting), a warning with a count badge and a retry button (offline), or nothing. The symbols are
 * painted as pixmaps at the widget's device pixel ratio so they stay sharp on high-density
 * screens.
 */
#include "components/OfflineBanner.h"

#include "components/ui/Badge.h"
#include "components/ui/Style.h"
#include "components/ui/Theme.h"
#include "i18n/I18n.h"
#include "store/AuthStore.h"
#include "store/OfflineStore.h"
#include "store/Reload.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace kelvaro {

namespace {

// A cloud, crossed out when `offline`.
QPixmap cloudSymbol(const QColor& colour, bool offline, qreal dpr) {
    const int size = 18;
    // The drawing is in 18 logical units; the pixmap is dpr times larger, so at a ratio of 2 it
    // has 36×36 pixels.
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath cloud;
    cloud.moveTo(5, 14);
    // Three arcs, left lobe, top lobe and right lobe, are joined into one outline. closeSubpath
    // draws the flat base back to the start point (5, 14).
    cloud.arcTo(QRectF(1.5, 8, 7, 6), 270, -180);
    cloud.arcTo(QRectF(4, 3.5, 9, 9), 160, -160);
    cloud.arcTo(QRectF(10.5, 7, 6, 7), 90, -180);
    cloud.closeSubpath();
    p.drawPath(cloud);
    if (offline) {
        p.drawLine(QPointF(2.5, 2.5), QPointF(15.5, 15.5));
    }
    return pixmap;
}

QPixmap retrySymbol(const QColor& colour, qreal dpr) {
    const int size = 16;
    QPixmap pixmap(QSize(size, size) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // QPainter angles are given in sixteenths of a degree; this arc runs 280° counter-clockwise
    // from 60°, leaving a gap at the top right where the arrowhead lines below sit.
    p.drawArc(QRectF(2.5, 2.5, 11, 11), 60 * 16, 280 * 16);
    p.drawLine(QPointF(11, 1.5), QPointF(11.5, 4.8));
    p.drawLine(QPointF(11.5, 4.8), QPointF(8.2, 5.4));
    return pixmap;
}

} // namespace

OfflineBanner::OfflineBanner(OfflineStore& offline, AuthStore& auth,
                             api::NetworkStatusTracker& network, QWidget* parent)
    : QWidget(parent)
    , m_offline(offline)
    , m_auth(auth)
    , m_network(network)
    , m_online(network.isOnline())
    , m_symbol(new QLabel(this))
    , m_text(new QLabel(this))
    , m_badge(new ui::Badge(this))
    , m_retry(new QToolButton(this)) {
    setObjectName(QStringLiteral("offlineBanner"));
    ui::setSurface(this, ui::Surface::Banner);
    m_badge->setTone(ui::Tone::Warning);
    m_badge->setSolid(true);
    m_text->setObjectName(QStringLiteral("offlineBannerText"));
    m_badge->setObjectName(QStringLiteral("offlineBannerBadge"));
    m_retry->setObjectName(QStringLiteral("offlineBannerRetry"));
    m_text->setTextFormat(Qt::PlainText);
    m_badge->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->setSpacing(10);
    layout->addWidget(m_symbol);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_badge);
    layout->addWidget(m_retry);
    // The signal goes out first, so its listeners act before the reload request.
    connect(m_retry, &QToolButton::clicked, this, [this] {
        emit retryRequested();
        requestReload();
    });
    connect(&m_offline, &PersistedState::changed, this, &OfflineBanner::refresh);
    connect(&m_auth, &PersistedState::changed, this, &OfflineBanner::refresh);
    // The tracker callback is not a Qt connection, so it must be ended by hand; the destructor
    // does that through m_unsubscribe.
    m_unsubscribe = m_network.subscribe([this](bool online) {
        m_online = online;
        refresh();
    });
    refresh();
}

OfflineBanner::~OfflineBanner() {
    m_unsubscribe();
}

void OfflineBanner::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Text and pixmaps are rebuilt on a language or layout-direction change, because refresh() is
    // the only place where they are set.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange) {
        refresh();
    }
}

void OfflineBanner::refresh() {
    const bool erpnext = m_auth.state().backendMode == QLatin1String("erpnext");
    // Outside ERPNext mode nothing is drawn while records are still queued; clearing them triggers
    // a second refresh, which then goes on with a count of 0.
    if (!erpnext && m_offline.pendingCount() > 0) {
        m_offline.clearSyncedItems(); // runs refresh again through changed()
        return;
    }
    // "Will sync" is only true with a site to sync to; a purely local shop sees no queue.
    const int count = m_auth.syncsWithErp() ? m_offline.pendingCount() : 0;
    const qreal dpr = devicePixelRatioF();
    const QString pending = i18n().t(QStringLiteral("offline.pendingSync"));
    if (m_online) {
        // When online the bar appears only while the count is above zero; it never shows the badge
        // or the retry button.
        setVisible(count > 0);
        ui::setTone(this, ui::Tone::Info);
        m_symbol->setPixmap(cloudSymbol(ui::theme::InfoText, false, dpr));
        m_text->setText(pending + QStringLiteral(" (%1)").arg(count));
        m_badge->hide();
        m_retry->hide();
        return;
    }
    // When offline the bar always shows, even with nothing queued; the badge shows the queue only
    // when something is waiting, for example "3 " followed by the pending-sync text.
    show();
    ui::setTone(this, ui::Tone::Warning);
    m_symbol->setPixmap(cloudSymbol(ui::theme::WarningText, true, dpr));
    m_text->setText(i18n().t(QStringLiteral("offline.banner")));
    m_badge->setVisible(count > 0);
    m_badge->setText(QString::number(count) + QLatin1Char(' ') + pending);
    m_retry->show();
    m_retry->setIcon(QIcon(retrySymbol(ui::theme::WarningText, dpr)));
    m_retry->setToolTip(i18n().t(QStringLiteral("offline.retry")));
    m_retry->setAccessibleName(m_retry->toolTip());
    m_retry->setAutoRaise(true);
}

} // namespace kelvaro
