// Renders every registered screen and widget headless at 1200 x 800 in English, French and
// Arabic: OUTDIR/<name>-<language>.png. Usage: kelvaro-screenshots OUTDIR [name-filter]
#include "Shots.h"

#include "components/ui/Fonts.h"
#include "components/ui/NoticeArea.h"
#include "components/ui/Style.h"
#include "db/LocalDatabase.h"
#include "i18n/I18n.h"
#include "shell/AppIdentity.h"
#include "utils/SettingsStore.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>

namespace kelvaro::shots {

// A function-local static is built on first use, so Registration objects in other files' static
// initialisers can append safely whatever the order of their initialisation.
QList<Shot>& registry() {
    static QList<Shot> shots;
    return shots;
}

ShotContext::ShotContext(SettingsStore& settings, QWidget& window, QString language,
                         QString dataFolder)
    : settings(settings)
    , window(window)
    , language(std::move(language))
    , dataFolder(std::move(dataFolder)) {}

// The database is made only on first call, so shots that never touch it skip migration; init
// finishes through the event loop, hence the pumping before waitForFinished.
db::LocalDatabase& ShotContext::database() {
    if (!m_database) {
        m_database = std::make_unique<db::LocalDatabase>(&settings, dataFolder);
        QFuture<void> opened = m_database->initDatabase();
        while (!opened.isFinished()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        opened.waitForFinished(); // rethrows a failure: the shot cannot be drawn
    }
    return *m_database;
}

ShotContext::~ShotContext() {
    if (m_database) {
        // Runs before m_database is destroyed (members die after the destructor body), so pending
        // writes land in the folder first.
        m_database->waitForPendingSaves();
    }
}

} // namespace kelvaro::shots

using namespace kelvaro;

namespace {

// A fixed five rounds lets chained events, such as a language change leading to relayout and then
// a first paint, run to the end.
void settle() {
    // Language changes, layouts and first paints all go through the event loop.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Popups (open menus) are windows of their own: draw them onto the shot where they stand.
void paintPopups(QPainter& painter, const QWidget& window) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top != &window && top->isVisible() && top->windowType() == Qt::Popup) {
            // Popup positions are global; mapFromGlobal turns them into window coordinates so the
            // popup is drawn where it stands over the window.
            painter.drawPixmap(window.mapFromGlobal(top->pos()), top->grab());
        }
    }
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("ostrevo"));
    QCoreApplication::setApplicationName(QStringLiteral("kelvaro-screenshots"));
    QCoreApplication::setApplicationVersion(kelvaro::identity::Version);
    // Test mode points QStandardPaths at test locations, keeping the tool away from real user
    // folders.
    QStandardPaths::setTestModeEnabled(true);
    ui::applyApplicationFont();
    ui::applyApplicationStyle(app);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTDIR [name-filter]\n", argv[0]);
        return 2;
    }
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    const QString filter = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (!QDir().mkpath(outDir)) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    QTemporaryDir data;
    // One settings store serves every shot and language, so state left by one shot is seen by
    // later ones unless they reset it.
    SettingsStore settings(data.filePath(QStringLiteral("settings.json")));
    I18n i18n(&settings);
    int written = 0;
    for (const QString& language :
         {QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("ar")}) {
        i18n.setLanguage(language);
        settle();
        for (const shots::Shot& shot : shots::registry()) {
            // The filter is a substring match on the shot name; with no filter every shot is
            // drawn.
            if (!filter.isEmpty() && !shot.name.contains(filter)) {
                continue;
            }
            QWidget window;
            // show() then lays out and paints the window without putting it on screen.
            window.setAttribute(Qt::WA_DontShowOnScreen);
            window.resize(1200, 800);
            // Shots marked leftToRightOnly stay left to right even in Arabic.
            window.setLayoutDirection(shot.leftToRightOnly ? Qt::LeftToRight
                                                           : i18n.layoutDirection());
            auto* layout = new QVBoxLayout(&window);
            layout->setContentsMargins(0, 0, 0, 0);
            auto* notices = new ui::NoticeArea(&window);
            // Declared before context so it is destroyed after it: the context's destructor waits
            // for saves into this folder before the folder is deleted.
            QTemporaryDir shotData;
            shots::ShotContext context(settings, window, language, shotData.path());
            QWidget* content = shot.build(context);
            if (content) {
                layout->addWidget(content);
            }
            window.show();
            settle();
            // Raised after the shot is built and settled, so notices it posted sit above its
            // content.
            notices->raise();
            QPixmap pixmap = window.grab();
            {
                // The painter is scoped so it finishes before the pixmap is saved.
                QPainter painter(&pixmap);
                paintPopups(painter, window);
            }
            const QString file =
                QDir(outDir).filePath(shot.name + QLatin1Char('-') + language + ".png");
            if (!pixmap.save(file)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
                return 1;
            }
            ++written;
            // Other top-level windows left visible are hidden so the next shot's paintPopups does
            // not draw them.
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (top != &window && top->isVisible()) {
                    top->hide(); // menus left open by a shot
                }
            }
        }
    }
    std::printf("%d screenshots in %s\n", written, qPrintable(outDir));
    return 0;
}
