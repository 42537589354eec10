/*
 * Builds the settings tab for backups, with cards for export, import, the automatic backup, a
 * how-to and a reset. Each long operation runs as a future handed to whenFinished, and a flag set
 * through setExporting, setImporting or setResetting keeps it from being started twice while also
 * marking its buttons busy. One shared Progress object at a time is attached to a bar by
 * followProgress, and a 100 ms timer copies its permille value into that bar. An import is first
 * checked, then confirmed, then run, and it ends in a delayed reload of the application. A reset
 * needs two confirmations, removes the local login key and reloads right away.
 */
#include "pages/settings/BackupTab.h"

#include "components/ui/Card.h"
#include "components/ui/Dialogs.h"
#include "components/ui/Style.h"
#include "hooks/AutoBackup.h"
#include "hooks/useDatabaseFile.h"
#include "i18n/I18n.h"
#include "i18n/Labels.h"
#include "pages/settings/SettingsSupport.h"
#include "store/LocalAuthStore.h"
#include "store/Notices.h"
#include "store/Reload.h"
#include "utils/Futures.h"
#include "utils/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kelvaro::pages {

using settings::label;

namespace {

// These text helpers look up the translation on every call, so a button that gets its text back
// after a busy state (import, reset) shows the current language.
QString exportDbText() {
    return i18n().t(QStringLiteral("backupTab.exportDb"));
}
QString exportJsonText() {
    return i18n().t(QStringLiteral("backupTab.exportJson"));
}
QString chooseText() {
    return i18n().t(QStringLiteral("backupTab.choose"));
}
QString resetText() {
    return i18n().t(QStringLiteral("backupTab.reset"));
}

// The range 0–1000 matches the permille value the progress timer copies in; the bar stays hidden
// until followProgress shows it.
QProgressBar* progressBar(QWidget* parent, const char* objectName) {
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(QLatin1String(objectName));
    bar->setRange(0, 1000);
    bar->setTextVisible(false);
    bar->setFixedHeight(6);
    bar->hide();
    return bar;
}

QLabel* muted(const QString& text, QWidget* parent) {
    auto* l = label(text, parent);
    ui::setTextRole(l, ui::TextRole::Muted);
    return l;
}

} // namespace

bool BackupTab::isImportableName(const QString& fileName) {
    // The check is case-sensitive, so "backup.db" passes while "backup.DB" is refused.
    return fileName.endsWith(QLatin1String(".db"), Qt::CaseSensitive);
}

BackupTab::BackupTab(const Services& services, QWidget* parent)
    : QWidget(parent)
    , m_services(services) {
    setObjectName(QStringLiteral("backupTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    // Export.
    auto* exportCard = new ui::Card(i18n().t(QStringLiteral("backupTab.exportTitle")), this);
    exportCard->setObjectName(QStringLiteral("exportCard"));
    exportCard->body()->addWidget(
        muted(i18n().t(QStringLiteral("backupTab.exportLine")), exportCard));
    m_exportDb = new QPushButton(exportDbText(), exportCard);
    m_exportDb->setObjectName(QStringLiteral("exportDbButton"));
    ui::setButtonKind(m_exportDb, ui::ButtonKind::Primary);
    m_exportJson = new QPushButton(exportJsonText(), exportCard);
    m_exportJson->setObjectName(QStringLiteral("exportJsonButton"));
    auto* exportGrid = new QVBoxLayout;
    exportGrid->addWidget(m_exportDb, 0, Qt::AlignLeading);
    exportGrid->addWidget(muted(i18n().t(QStringLiteral("backupTab.dbFormat")), exportCard));
    exportGrid->addWidget(m_exportJson, 0, Qt::AlignLeading);
    exportGrid->addWidget(muted(i18n().t(QStringLiteral("backupTab.jsonFormat")), exportCard));
    exportCard->body()->addLayout(exportGrid);
    m_exportProgress = progressBar(exportCard, "exportProgress");
    exportCard->body()->addWidget(m_exportProgress);
    // Both export buttons lead to the same method; only the format flag differs.
    connect(m_exportDb, &QPushButton::clicked, this, [this] { exportDatabase(false); });
    connect(m_exportJson, &QPushButton::clicked, this, [this] { exportDatabase(true); });
    column->addWidget(exportCard);

    // Import.
    auto* importCard = new ui::Card(i18n().t(QStringLiteral("backupTab.importTitle")), this);
    importCard->setObjectName(QStringLiteral("importCard"));
    importCard->body()->addWidget(
        muted(i18n().t(QStringLiteral("backupTab.importLine")), importCard));
    auto* warning =
        label(i18n().t(QStringLiteral("backupTab.importWarning")), importCard, "importWarning");
    ui::setTextRole(warning, ui::TextRole::Error);
    importCard->body()->addWidget(warning);
    m_import = new QPushButton(chooseText(), importCard);
    m_import->setObjectName(QStringLiteral("importButton"));
    connect(m_import, &QPushButton::clicked, this, &BackupTab::chooseImport);
    importCard->body()->addWidget(m_import, 0, Qt::AlignLeading);
    m_importProgress = progressBar(importCard, "importProgress");
    importCard->body()->addWidget(m_importProgress);
    column->addWidget(importCard);

    // Automatic daily backup.
    auto* autoCard = new ui::Card(this);
    autoCard->setObjectName(QStringLiteral("autoBackupCard"));
    m_autoTitle = label({}, autoCard, "autoBackupTitle");
    ui::setTextRole(m_autoTitle, ui::TextRole::SectionTitle);
    autoCard->body()->addWidget(m_autoTitle);
    m_autoLine = muted({}, autoCard);
    autoCard->body()->addWidget(m_autoLine);
    m_autoFolder = label({}, autoCard, "autoBackupFolder");
    ui::setTextRole(m_autoFolder, ui::TextRole::Strong);
    autoCard->body()->addWidget(m_autoFolder);
    m_autoLast = muted({}, autoCard);
    m_autoLast->setObjectName(QStringLiteral("autoBackupLast"));
    autoCard->body()->addWidget(m_autoLast);
    m_autoError = label({}, autoCard, "autoBackupError");
    ui::setTextRole(m_autoError, ui::TextRole::Error);
    autoCard->body()->addWidget(m_autoError);
    auto* keepRow = new QHBoxLayout;
    m_keepLabel = label({}, autoCard);
    m_keep = new QSpinBox(autoCard);
    m_keep->setObjectName(QStringLiteral("autoBackupKeep"));
    // Between 1 and 365 backups are kept.
    m_keep->setRange(1, 365);
    m_keepLabel->setBuddy(m_keep);
    keepRow->addWidget(m_keepLabel);
    keepRow->addWidget(m_keep);
    keepRow->addStretch(1);
    autoCard->body()->addLayout(keepRow);
    auto* autoActions = new QHBoxLayout;
    m_chooseFolder = new QPushButton(autoCard);
    m_chooseFolder->setObjectName(QStringLiteral("autoBackupChooseFolder"));
    m_backupNow = new QPushButton(autoCard);
    m_backupNow->setObjectName(QStringLiteral("autoBackupNow"));
    m_disableAuto = new QPushButton(autoCard);
    m_disableAuto->setObjectName(QStringLiteral("autoBackupDisable"));
    ui::setButtonKind(m_disableAuto, ui::ButtonKind::Ghost);
    autoActions->addWidget(m_chooseFolder);
    autoActions->addWidget(m_backupNow);
    autoActions->addWidget(m_disableAuto);
    autoActions->addStretch(1);
    autoCard->body()->addLayout(autoActions);
    column->addWidget(autoCard);
    // The automatic backup service may be absent; in that case its card is hidden and
    // refreshAutoBackup returns at once.
    if (hooks::AutoBackup* autoBackup = m_services.autoBackup) {
        connect(autoBackup, &hooks::AutoBackup::changed, this, &BackupTab::refreshAutoBackup);
        // Each change of the spin box goes straight to the service; refreshAutoBackup blocks the
        // box's signals so that its own setValue is not sent back.
        connect(m_keep, &QSpinBox::valueChanged, this,
                [autoBackup](int keep) { autoBackup->setKeep(keep); });
        connect(m_chooseFolder, &QPushButton::clicked, this, [this, autoBackup] {
            ui::dialogs::chooseFolder(this, i18n().t(QStringLiteral("settings.autoBackupFolder")),
                                      this, [this, autoBackup](const QString& folder) {
                                          // An empty folder means the dialog was cancelled, so
                                          // nothing changes.
                                          if (folder.isEmpty()) {
                                              return;
                                          }
                                          autoBackup->setFolder(folder);
                                          // Once a folder is chosen, a backup that is already due
                                          // is started by clicking the button, so it gets the same
                                          // busy state and notices as a manual backup.
                                          if (autoBackup->due(QDateTime::currentDateTimeUtc())) {
                                              m_backupNow->click();
                                          }
                                      });
        });
        connect(m_disableAuto, &QPushButton::clicked, this,
                [autoBackup] { autoBackup->setFolder(QString()); });
        connect(m_backupNow, &QPushButton::clicked, this, [this, autoBackup] {
            // The button stays busy until one of the two continuations below runs.
            ui::setBusy(m_backupNow, true);
            whenFinished(
                this, autoBackup->backupNow(),
                [this](const QString&) {
                    ui::setBusy(m_backupNow, false);
                    notify::success(i18n().t(QStringLiteral("settings.autoBackupDone")));
                },
                [this](const QString& message) {
                    ui::setBusy(m_backupNow, false);
                    notify::error(i18n().t(QStringLiteral("settings.autoBackupFailed")) +
                                  QStringLiteral(": ") + message);
                });
        });
    } else {
        autoCard->hide();
    }

    // How to.
    auto* howTo = new ui::Card(i18n().t(QStringLiteral("backupTab.howTo")), this);
    howTo->setObjectName(QStringLiteral("howToCard"));
    howTo->body()->addWidget(
        label(i18n().t(QStringLiteral("backupTab.howTo1")).arg(exportDbText()), howTo));
    howTo->body()->addWidget(label(i18n().t(QStringLiteral("backupTab.howTo2")), howTo));
    howTo->body()->addWidget(label(i18n().t(QStringLiteral("backupTab.howTo3")), howTo));
    column->addWidget(howTo);

    // Danger zone.
    auto* danger = new ui::Card(i18n().t(QStringLiteral("backupTab.danger")), this);
    danger->setObjectName(QStringLiteral("dangerCard"));
    danger->setProperty("tone", QStringLiteral("danger"));
    danger->body()->addWidget(muted(i18n().t(QStringLiteral("backupTab.dangerLine")), danger));
    auto* resetTitle = label(i18n().t(QStringLiteral("backupTab.resetApp")), danger);
    ui::setTextRole(resetTitle, ui::TextRole::Strong);
    danger->body()->addWidget(resetTitle);
    danger->body()->addWidget(label(i18n().t(QStringLiteral("backupTab.resetLine")), danger));
    m_reset = new QPushButton(resetText(), danger);
    m_reset->setObjectName(QStringLiteral("resetButton"));
    ui::setButtonKind(m_reset, ui::ButtonKind::Danger);
    connect(m_reset, &QPushButton::clicked, this, &BackupTab::reset);
    danger->body()->addWidget(m_reset, 0, Qt::AlignLeading);
    column->addWidget(danger);
    column->addStretch(1);

    // The timer only runs while a bar is followed, and followProgress starts and stops it.
    m_progressTimer.setInterval(100);
    connect(&m_progressTimer, &QTimer::timeout, this, [this] {
        // Both are checked because the timer can still be running when neither a progress object
        // nor a bar is attached.
        if (m_progress && m_progressBar) {
            m_progressBar->setValue(m_progress->permille.load());
        }
    });
    // The automatic backup widgets were created without text; this call fills them in and also
    // loads the service's current state through refreshAutoBackup.
    retranslateUi();
}

void BackupTab::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
    }
    QWidget::changeEvent(event);
}

void BackupTab::retranslateUi() {
    m_autoTitle->setText(i18n().t(QStringLiteral("settings.autoBackupTitle")));
    m_autoLine->setText(i18n().t(QStringLiteral("settings.autoBackupLine")));
    m_keepLabel->setText(i18n().t(QStringLiteral("settings.autoBackupKeep")));
    // The spin box's accessible name follows its label, so it is translated along with it.
    m_keep->setAccessibleName(m_keepLabel->text());
    m_chooseFolder->setText(i18n().t(QStringLiteral("settings.autoBackupChoose")));
    m_backupNow->setText(i18n().t(QStringLiteral("settings.autoBackupNow")));
    m_disableAuto->setText(i18n().t(QStringLiteral("settings.autoBackupOff")));
    refreshAutoBackup();
}

void BackupTab::refreshAutoBackup() {
    hooks::AutoBackup* autoBackup = m_services.autoBackup;
    if (autoBackup == nullptr) {
        return;
    }
    const bool on = autoBackup->enabled();
    // When the backup is on, the folder is shown with the platform's separators; otherwise the
    // "off" line is shown.
    m_autoFolder->setText(on ? QDir::toNativeSeparators(autoBackup->state().folder)
                             : i18n().t(QStringLiteral("settings.autoBackupOffLine")));
    const QDateTime last = autoBackup->lastBackupAt();
    m_autoLast->setText(last.isValid() ? i18n().t(QStringLiteral("settings.autoBackupLast"),
                                                  {{QStringLiteral("time"),
                                                    labels::dateTime(last, QLocale::ShortFormat)}})
                                       : i18n().t(QStringLiteral("settings.autoBackupNever")));
    m_autoError->setText(autoBackup->state().lastError);
    // An error is shown only while the backup is on and the service holds a non-empty error.
    m_autoError->setVisible(on && !autoBackup->state().lastError.isEmpty());
    // Without the blocker, setValue would fire valueChanged and write the same count back through
    // setKeep.
    const QSignalBlocker block(m_keep);
    m_keep->setValue(autoBackup->state().keep);
    // "Backup now" and "disable" only make sense while the backup is on; the folder button is
    // always shown.
    m_backupNow->setVisible(on);
    m_disableAuto->setVisible(on);
}

// Only one bar is followed at a time: attaching a new one replaces the previous object, and a null
// bar stops the timer and releases the progress object.
void BackupTab::followProgress(QProgressBar* bar, ProgressPtr progress) {
    m_progress = std::move(progress);
    m_progressBar = bar;
    if (bar == nullptr) {
        m_progressTimer.stop();
        return;
    }
    // The bar starts at 0 so that a value left over from an earlier run is not shown.
    bar->setValue(0);
    bar->show();
    m_progressTimer.start();
}

void BackupTab::setExporting(bool running) {
    m_exporting = running;
    ui::setBusy(m_exportDb, running);
    ui::setBusy(m_exportJson, running);
    // When the run ends, the bar is hidden and progress tracking is detached.
    if (!running) {
        m_exportProgress->hide();
        followProgress(nullptr, {});
    }
}

void BackupTab::setImporting(bool running) {
    m_importing = running;
    ui::setBusy(m_import, running);
    m_import->setText(running ? i18n().t(QStringLiteral("backupTab.importing")) : chooseText());
    if (!running) {
        m_importProgress->hide();
        followProgress(nullptr, {});
    }
}

void BackupTab::setResetting(bool running) {
    m_resetting = running;
    ui::setBusy(m_reset, running);
    m_reset->setText(running ? i18n().t(QStringLiteral("backupTab.resetting")) : resetText());
}

void BackupTab::exportDatabase(bool asJson) {
    // Stops a second export while one runs, and exports nothing when there is no database.
    if (m_exporting || m_services.database == nullptr) {
        return;
    }
    // The extension names the suggested file and the filter limits the dialog to the chosen
    // format.
    const QString extension = asJson ? QStringLiteral("json") : QStringLiteral("db");
    const QString filter =
        asJson ? QStringLiteral("JSON (*.json)") : QStringLiteral("SQLite (*.db)");
    ui::dialogs::chooseSaveFile(
        this, asJson ? exportJsonText() : exportDbText(), hooks::backupFileName(extension), filter,
        this, [this, asJson](const QString& path) {
            // An empty path means the save dialog was cancelled.
            if (path.isEmpty()) {
                return;
            }
            setExporting(true);
            auto progress = std::make_shared<Progress>();
            followProgress(m_exportProgress, progress);
            whenFinished(
                this, hooks::useExportDatabase(m_services, path, asJson, progress),
                [this, asJson] {
                    setExporting(false);
                    // Only a database export counts as a backup for the automatic schedule; a JSON
                    // export does not reset it.
                    if (!asJson && m_services.autoBackup != nullptr) {
                        m_services.autoBackup->recordBackup();
                    }
                    notify::success(asJson ? i18n().t(QStringLiteral("backupTab.jsonDone"))
                                           : i18n().t(QStringLiteral("backupTab.dbDone")));
                },
                [this, asJson](const QString& message) {
                    setExporting(false);
                    // The technical message goes to the log, while the user sees a generic
                    // translated notice.
                    qWarning(asJson ? "Export JSON failed: %s" : "Export failed: %s",
                             qPrintable(message));
                    notify::error(asJson ? i18n().t(QStringLiteral("backupTab.jsonFailed"))
                                         : i18n().t(QStringLiteral("backupTab.exportFailed")));
                });
        });
}

void BackupTab::chooseImport() {
    if (m_importing) {
        return;
    }
    ui::dialogs::chooseFile(this, chooseText(), QStringLiteral("SQLite (*.db)"), this,
                            [this](const QString& path) {
                                if (!path.isEmpty()) {
                                    importFile(path);
                                }
                            });
}

void BackupTab::importFile(const QString& path) {
    // The name is checked before the database, so a wrong file type is reported even when there is
    // no database.
    if (!isImportableName(QFileInfo(path).fileName())) {
        notify::error(i18n().t(QStringLiteral("backupTab.pickDb")));
        return;
    }
    if (m_services.database == nullptr) {
        return;
    }
    // The file is checked before anyone is asked to replace the shop's data with it.
    setImporting(true);
    // m_importing stays set during the check, so chooseImport refuses a second pick and the button
    // shows its busy text.
    whenFinished(
        this, hooks::useCheckImport(m_services, path),
        [this, path] {
            setImporting(false);
            // The user is only asked to confirm once the check has succeeded; a failed check ends
            // here with a notice.
            confirmImport(path);
        },
        [this](const QString& message) {
            setImporting(false);
            qWarning("Import failed: %s", qPrintable(message));
            notify::error(i18n().t(QStringLiteral("backupTab.invalidFile")));
        });
}

void BackupTab::confirmImport(const QString& path) {
    ui::dialogs::confirm(
        this, i18n().t(QStringLiteral("backupTab.importConfirm")), this, [this, path](bool yes) {
            // These are checked again because the database or import state may have changed while
            // the dialog was open.
            if (!yes || m_services.database == nullptr || m_importing) {
                return;
            }
            setImporting(true);
            auto progress = std::make_shared<Progress>();
            followProgress(m_importProgress, progress);
            whenFinished(
                this, hooks::useImportDatabase(m_services, path, progress),
                [this] {
                    setImporting(false);
                    notify::success(i18n().t(QStringLiteral("backupTab.imported")));
                    // The reload replaces this screen; the timer is the application's.
                    QTimer::singleShot(ReloadDelayMs, QCoreApplication::instance(),
                                       [] { requestReload(); });
                },
                [this](const QString& message) {
                    setImporting(false);
                    qWarning("Import failed: %s", qPrintable(message));
                    notify::error(i18n().t(QStringLiteral("backupTab.invalidFile")));
                });
        });
}

// Stops a second reset while one runs, and does nothing without a database.
void BackupTab::reset() {
    if (m_resetting || m_services.database == nullptr) {
        return;
    }
    ui::dialogs::confirm(
        this, i18n().t(QStringLiteral("backupTab.resetConfirm")), this, [this](bool first) {
            // Both confirmations must be accepted; declining either one ends the reset with
            // nothing changed.
            if (!first) {
                return;
            }
            ui::dialogs::confirm(
                this, i18n().t(QStringLiteral("backupTab.resetConfirm2")), this,
                [this](bool second) {
                    if (!second) {
                        return;
                    }
                    setResetting(true);
                    if (m_services.settings != nullptr) {
                        // The stored login key is removed before the database reset starts, and it
                        // is not put back if the reset then fails.
                        m_services.settings->remove(QLatin1String(LocalAuthStore::Key));
                    }
                    whenFinished(
                        this, hooks::useResetDatabase(m_services),
                        [this] {
                            setResetting(false);
                            notify::success(i18n().t(QStringLiteral("backupTab.resetDone")));
                            // Unlike the import, the reload after a reset is asked for at once,
                            // with no delay.
                            requestReload();
                        },
                        [this](const QString& message) {
                            setResetting(false);
                            qWarning("Reset error: %s", qPrintable(message));
                            notify::error(i18n().t(QStringLiteral("backupTab.resetError")));
                        });
                });
        });
}

} // namespace kelvaro::pages
