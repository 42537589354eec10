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
#include "pages/marketplace/MarketplaceMessagesPage.h"
#include "store/AuthStore.h"
#include "store/CartStore.h"
#include "store/CredentialVault.h"
#include "store/LocalAuthStore.h"
#include "store/WishlistStore.h"
#include "utils/MemoryAllocator.h"
#include "utils/SettingsStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <ctime>

using namespace kelvaro;

namespace {

void must(bool ok) {
    if (!ok) {
        std::fprintf(stderr, "timed out\n");
        std::exit(1);
    }
}

double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Times the event of the event loop in which `mark()` is called (the one that handles a search
// answer), in wall time and in the interface thread's CPU time: on a machine busy with other
// work the wall time also counts the moments the thread waited for a core. The in-process test
// server's own events are left out that way.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        if (m_depth++ > 0) {
            const bool handled = QApplication::notify(receiver, event);
            --m_depth;
            return handled;
        }
        m_marked = false;
        QElapsedTimer wall;
        wall.start();
        const double cpu = threadCpuMs();
        const bool handled = QApplication::notify(receiver, event);
        --m_depth;
        if (m_marked) {
            markedCpu = threadCpuMs() - cpu;
            markedWall = bench::msSince(wall);
        }
        return handled;
    }

    void mark() { m_marked = true; }

    double markedCpu = 0;
    double markedWall = 0;

private:
    int m_depth = 0;
    bool m_marked = false;
};

void printLoad() {
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3) {
        std::printf("load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    }
}

} // namespace

int main(int argc, char* argv[]) {
    tuneMemoryAllocator(); // as the program does
    TimedApplication app(argc, argv);
    printLoad();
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
        QObject::connect(&search, &marketplace::MarketplaceSearch::resultsShown, &app,
                         [&app] { app.mark(); });
        QList<double> answerCpu; // the event that shows the answer (model, layout)
        QList<double> answerWall;
        QList<double> frameCpu; // that event and the paint after it
        QList<double> frameWall;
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
            const double paintCpu = threadCpuMs();
            view->viewport()->repaint();
            arrival.append(bench::msSince(paint));
            answerCpu.append(app.markedCpu);
            answerWall.append(app.markedWall);
            frameCpu.append(app.markedCpu + threadCpuMs() - paintCpu);
            frameWall.append(app.markedWall + arrival.last());
            QElapsedTimer full;
            const QList<QJsonObject> results = search.results();
            full.start();
            model->setRecords(results);
            view->doItemsLayout();
            view->viewport()->repaint();
            reset.append(bench::msSince(full));
        }
        std::printf("search, 12 offers: the answer's event median %.2f ms CPU (max %.2f), "
                    "%.2f ms wall (max %.2f); with the paint after it median %.2f ms CPU "
                    "(max %.2f), %.2f ms wall (max %.2f)\n",
                    bench::median(answerCpu), bench::maximum(answerCpu), bench::median(answerWall),
                    bench::maximum(answerWall), bench::median(frameCpu), bench::maximum(frameCpu),
                    bench::median(frameWall), bench::maximum(frameWall));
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
    printLoad();
    return 0;
}
