// Marketplace screens against the marketplace test server (in this process):
//  - a search answer of 12 offers: from the answer's arrival to the grid painted, and the
//    model reset + layout + paint alone;
//  - a conversation of 500 messages: from the answer to the thread painted at its end, and
//    each scroll step (a page down) repainted.
// Run: QT_QPA_PLATFORM=offscreen build-release/bench/kelvaro_bench_marketplace
#include "BenchSupport.h"
#include "MarketplaceTestServer.h"

#include "api/MarketplaceApi.h"
#include "api/MarketplaceClient.h"
#include "components/marketplace/ImageCache.h"
#include "components/marketplace/MarketplaceContext.h"
#include "components/marketplace/MarketplaceSearch.h"
#include "components/ui/RecordListModel.h"
#include "pages/MarketplaceMessagesPage.h"
#include "store/AuthStore.h"
#include "store/CartStore.h"
#include "store/CredentialVault.h"
#include "store/LocalAuthStore.h"
#include "store/WishlistStore.h"
#include "utils/SettingsStore.h"

#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>

using namespace kelvaro;

namespace {

void must(bool ok) {
    if (!ok) {
        std::fprintf(stderr, "timed out\n");
        std::exit(1);
    }
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    SettingsStore settings(dir.filePath(QStringLiteral("settings.json")));
    MemoryCredentialVault vault;
    AuthStore auth(settings, vault);
    LocalAuthStore localAuth(settings);
    test::MarketplaceTestServer server;
    server.seedDemoData();
    server.start();
    api::MarketplaceClient client(auth, server.address());
    api::MessagesClient messagesClient(auth, server.address());
    api::MarketplaceApi marketplaceApi(client);
    api::MessagesApi messagesApi(messagesClient);
    CartStore cart(settings);
    WishlistStore wishlist(settings);
    marketplace::ImageCache::Options options;
    options.marketplaceAddress = server.address();
    marketplace::ImageCache images(options);
    auth.setMarketplaceToken(server.issueToken(test::MarketplaceTestServer::demoEmail()));
    localAuth.updateMarketplaceActivity();
    marketplace::MarketplaceContext context;
    context.auth = &auth;
    context.localAuth = &localAuth;
    context.api = &marketplaceApi;
    context.messages = &messagesApi;
    context.cart = &cart;
    context.wishlist = &wishlist;
    context.images = &images;

    // 1. Search: 12 offers.
    {
        marketplace::MarketplaceSearch search(context);
        search.resize(1200, 800);
        search.show();
        must(QTest::qWaitForWindowExposed(&search));
        QSignalSpy shown(&search, &marketplace::MarketplaceSearch::resultsShown);
        QList<double> arrival;
        QList<double> reset;
        QListView* view = search.resultView();
        auto* model = static_cast<ui::RecordListModel*>(view->model());
        for (int run = 0; run < 30; ++run) {
            // From the answer's arrival (the continuation runs) to the painted grid.
            search.fetchPage(1 + run % 5);
            must(QTest::qWaitFor([&] { return shown.size() > run; }, 5000));
            // The continuation ran just now (setRecords included in the next figure); paint.
            QElapsedTimer paint;
            paint.start();
            view->viewport()->repaint();
            arrival.append(bench::msSince(paint));
            QElapsedTimer full;
            const QList<QJsonObject> results = search.results();
            full.start();
            model->setRecords(results);
            view->doItemsLayout();
            view->viewport()->repaint();
            reset.append(bench::msSince(full));
        }
        std::printf("search, 12 offers: paint after the answer median %.2f ms (max %.2f); "
                    "model reset + layout + paint median %.2f ms (max %.2f)\n",
                    bench::median(arrival), bench::maximum(arrival), bench::median(reset),
                    bench::maximum(reset));
    }

    // 2. A conversation of 500 messages.
    {
        const QString partner =
            server.vendors()[3].toObject().value(QStringLiteral("userId")).toString();
        server.addConversation(server.userId(test::MarketplaceTestServer::demoEmail()), partner,
                               500, 20);
        pages::MarketplaceMessagesPage page(context);
        page.resize(1200, 800);
        page.show();
        must(QTest::qWaitForWindowExposed(&page));
        QSignalSpy listed(&page, &pages::MarketplaceMessagesPage::conversationsLoaded);
        page.load();
        must(QTest::qWaitFor([&] { return listed.size() > 0; }, 5000));
        QJsonObject conversation;
        for (const QJsonObject& c : page.conversations()->records()) {
            if (c.value(QStringLiteral("partner")).toObject().value(QStringLiteral("id")) ==
                partner) {
                conversation = c;
            }
        }
        QList<double> slices; // every pass of the event loop while the thread opens
        QList<double> toEnd;  // from the answer to the view settled at its end
        QList<double> steps;
        for (int run = 0; run < 10; ++run) {
            QSignalSpy loaded(&page, &pages::MarketplaceMessagesPage::threadLoaded);
            page.openConversation(conversation);
            must(QTest::qWaitFor([&] { return loaded.size() > 0; }, 5000));
            QListView* view = page.threadView();
            QScrollBar* bar = view->verticalScrollBar();
            QElapsedTimer total;
            total.start();
            int stable = 0;
            int lastMaximum = -1;
            while (stable < 20) {
                QElapsedTimer slice;
                slice.start();
                QCoreApplication::processEvents();
                slices.append(bench::msSince(slice));
                stable = bar->maximum() == lastMaximum && bar->value() == bar->maximum() &&
                                 bar->maximum() > 0
                             ? stable + 1
                             : 0;
                lastMaximum = bar->maximum();
            }
            toEnd.append(bench::msSince(total));
            for (int value = bar->maximum(); value > 0; value -= bar->pageStep()) {
                QElapsedTimer step;
                step.start();
                bar->setValue(value);
                view->viewport()->repaint();
                steps.append(bench::msSince(step));
            }
        }
        std::printf("conversation, 500 messages: longest event-loop pass while opening %.2f ms "
                    "(median %.2f, %lld passes); settled at its end after median %.1f ms; "
                    "scroll by a page and repaint median %.2f ms (max %.2f, %lld steps)\n",
                    bench::maximum(slices), bench::median(slices),
                    static_cast<long long>(slices.size()), bench::median(toEnd),
                    bench::median(steps), bench::maximum(steps),
                    static_cast<long long>(steps.size()));
    }
    std::printf("peak memory %.1f MB\n", bench::peakMemoryMb());
    return 0;
}
