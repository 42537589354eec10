#pragma once

#include "hooks/Services.h"
#include "records/Progress.h"

#include <QTimer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace kelvaro::pages {

// The settings screen's "Backup" tab: export as a database file or as readable JSON, import a
// database file (which replaces everything, then reloads), the automatic daily backup, and the
// reset of all local data.
class BackupTab : public QWidget {
    Q_OBJECT
public:
    static constexpr int ReloadDelayMs = 1500;

    explicit BackupTab(const Services& services, QWidget* parent = nullptr);

    // Whether the import accepts this file name: it must end in ".db", letter case included.
    static bool isImportableName(const QString& fileName);

protected:
    void changeEvent(QEvent* event) override;

private:
    void exportDatabase(bool asJson);
    void chooseImport();
    void importFile(const QString& path);
    void confirmImport(const QString& path);
    void reset();
    void setExporting(bool running);
    void setImporting(bool running);
    void setResetting(bool running);
    void followProgress(QProgressBar* bar, ProgressPtr progress);
    void retranslateUi();
    void refreshAutoBackup();

    Services m_services;
    bool m_exporting = false;
    bool m_importing = false;
    bool m_resetting = false;
    ProgressPtr m_progress;
    QProgressBar* m_progressBar = nullptr;
    QTimer m_progressTimer;

    QPushButton* m_exportDb;
    QPushButton* m_exportJson;
    QProgressBar* m_exportProgress;
    QPushButton* m_import;
    QProgressBar* m_importProgress;
    QPushButton* m_reset;

    QLabel* m_autoTitle;
    QLabel* m_autoLine;
    QLabel* m_autoFolder;
    QLabel* m_autoLast;
    QLabel* m_autoError;
    QLabel* m_keepLabel;
    QSpinBox* m_keep;
    QPushButton* m_chooseFolder;
    QPushButton* m_disableAuto;
    QPushButton* m_backupNow;
};

} // namespace kelvaro::pages
