#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QObject;
class QWidget;

// The questions a screen asks the user in a dialog of the system: a yes/no confirmation, a file
// to open, a place to save. Each returns at once and calls `answered` later, through `context`
// (never after `context` is gone). Tests answer them without a person through
// ui::ScriptedDialogs.
namespace kelvaro::ui::dialogs {

// `answered(true)` for Yes.
void confirm(QWidget* parent, const QString& question, QObject* context,
             std::function<void(bool)> answered);

// A question with several answers, one button each (the last is the safe one, chosen by Escape):
// `answered(index)` of the button pressed.
void choose(QWidget* parent, const QString& question, const QStringList& buttons, QObject* context,
            std::function<void(int)> answered);

// `answered(path)`, an empty path when the user cancelled. `filter` as QFileDialog takes it
// ("Database (*.db)").
void chooseFile(QWidget* parent, const QString& title, const QString& filter, QObject* context,
                std::function<void(const QString&)> answered);

// The folder a save dialog starts in: the user's documents folder, or the home folder when
// there is none.
QString saveFolder();

// Offers `suggestedName` in saveFolder().
void chooseSaveFile(QWidget* parent, const QString& title, const QString& suggestedName,
                    const QString& filter, QObject* context,
                    std::function<void(const QString&)> answered);

// `answered(path)` of an existing folder, empty when the user cancelled.
void chooseFolder(QWidget* parent, const QString& title, QObject* context,
                  std::function<void(const QString&)> answered);

} // namespace kelvaro::ui::dialogs
