/*
 * Each question is first offered to ScriptedDialogs::active(): when a script is running, its
 * answer for the question or title is delivered queued on `context`, so callers get the same later
 * callback as from a real dialog. Otherwise a heap dialog is built with the parent's layout
 * direction and opened without blocking. Its finished signal is connected twice: once to the
 * answer lambda through `context`, and once to deleteLater. The three file pickers share
 * openFileDialog, which turns a cancel into an empty path.
 */
#include "components/ui/Dialogs.h"

#include "components/ui/ScriptedDialogs.h"
#include "i18n/I18n.h"

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

namespace kelvaro::ui::dialogs {

namespace {

// Scripted answers arrive like real ones: later, from the event loop.
template <typename T>
bool answerFromScript(const QString& question, QObject* context,
                      const std::function<void(T)>& answered) {
    // A null script means no test is answering, and the caller goes on to show a real dialog.
    ScriptedDialogs* script = ScriptedDialogs::active();
    if (!script) {
        return false;
    }
    const QVariant answer = script->take(question);
    // std::decay_t turns T = const QString& into QString. An invalid QVariant (no scripted answer)
    // converts to a default value: false for confirm, an empty path for the pickers. The call is
    // queued on `context`, so it is dropped if `context` is gone first.
    QMetaObject::invokeMethod(
        context, [answered, answer] { answered(answer.value<std::decay_t<T>>()); },
        Qt::QueuedConnection);
    return true;
}

// With a null parent the dialog keeps its default direction.
void followParentDirection(QWidget* dialog, QWidget* parent) {
    if (parent) {
        dialog->setLayoutDirection(parent->layoutDirection());
    }
}

void openFileDialog(QFileDialog* dialog, QWidget* parent, QObject* context,
                    std::function<void(const QString&)> answered) {
    followParentDirection(dialog, parent);
    // The lambda runs through `context`, so no answer arrives after `context` is destroyed. A
    // rejected dialog, or one with no selection, answers an empty string.
    QObject::connect(dialog, &QDialog::finished, context, [dialog, answered](int result) {
        answered(result == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString());
    });
    // deleteLater only defers the delete, so the answer lambda can still read selectedFiles() on
    // the same finished signal.
    QObject::connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    // open() returns at once, unlike exec(); the answer comes through the finished connection
    // above.
    dialog->open();
}

} // namespace

void confirm(QWidget* parent, const QString& question, QObject* context,
             std::function<void(bool)> answered) {
    if (answerFromScript<bool>(question, context, answered)) {
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Question, QGuiApplication::applicationDisplayName(),
                                question, QMessageBox::Yes | QMessageBox::No, parent);
    // Plain text, so markup inside the question is shown as typed.
    box->setTextFormat(Qt::PlainText);
    // No is the default, so pressing Enter does not confirm.
    box->setDefaultButton(QMessageBox::No);
    box->button(QMessageBox::Yes)->setText(i18n().t(QStringLiteral("common.yes")));
    box->button(QMessageBox::No)->setText(i18n().t(QStringLiteral("common.no")));
    followParentDirection(box, parent);
    // Closing the box without a button leaves clickedButton() as neither button, which answers
    // false.
    QObject::connect(box, &QMessageBox::finished, context, [box, answered](int) {
        answered(box->clickedButton() == box->button(QMessageBox::Yes));
    });
    QObject::connect(box, &QMessageBox::finished, box, &QObject::deleteLater);
    box->open();
}

void choose(QWidget* parent, const QString& question, const QStringList& buttons, QObject* context,
            std::function<void(int)> answered) {
    // The last button's index, used for Escape, a close without a button, and a missing scripted
    // answer. For example, three buttons give 2; an empty list gives -1.
    const int safe = int(buttons.size()) - 1;
    if (ScriptedDialogs* script = ScriptedDialogs::active()) {
        const QVariant answer = script->take(question);
        const int index = answer.isValid() ? answer.toInt() : safe;
        QMetaObject::invokeMethod(
            context, [answered, index] { answered(index); }, Qt::QueuedConnection);
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Warning, QGuiApplication::applicationDisplayName(),
                                question, QMessageBox::NoButton, parent);
    box->setTextFormat(Qt::PlainText);
    QList<QAbstractButton*> made;
    for (int i = 0; i < buttons.size(); ++i) {
        // Only the last button gets RejectRole; every other button is AcceptRole.
        QPushButton* button = box->addButton(buttons.at(i), i == safe ? QMessageBox::RejectRole
                                                                      : QMessageBox::AcceptRole);
        button->setAccessibleName(buttons.at(i));
        made.append(button);
    }
    // Both Enter and Escape land on the last button.
    if (!made.isEmpty()) {
        box->setDefaultButton(qobject_cast<QPushButton*>(made.constLast()));
        box->setEscapeButton(made.constLast());
    }
    followParentDirection(box, parent);
    QObject::connect(box, &QMessageBox::finished, context, [box, made, safe, answered](int) {
        // indexOf gives -1 when the box closed without a button press, and that falls back to
        // `safe`.
        const int index = int(made.indexOf(box->clickedButton()));
        answered(index < 0 ? safe : index);
    });
    QObject::connect(box, &QMessageBox::finished, box, &QObject::deleteLater);
    box->open();
}

void chooseFile(QWidget* parent, const QString& title, const QString& filter, QObject* context,
                std::function<void(const QString&)> answered) {
    if (answerFromScript<const QString&>(title, context, answered)) {
        return;
    }
    auto* dialog = new QFileDialog(parent, title, QString(), filter);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // ExistingFile only lets the user accept a file that already exists.
    dialog->setFileMode(QFileDialog::ExistingFile);
    openFileDialog(dialog, parent, context, std::move(answered));
}

QString saveFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The location is only a convention: a fresh account may not have that folder at all.
    if (!documents.isEmpty() && QDir(documents).exists()) {
        return documents;
    }
    return QDir::homePath();
}

void chooseSaveFile(QWidget* parent, const QString& title, const QString& suggestedName,
                    const QString& filter, QObject* context,
                    std::function<void(const QString&)> answered) {
    if (answerFromScript<const QString&>(title, context, answered)) {
        return;
    }
    // filePath joins the folder and name, e.g. "<documents>/report.db", so the dialog opens in
    // that folder with the name filled in.
    auto* dialog =
        new QFileDialog(parent, title, QDir(saveFolder()).filePath(suggestedName), filter);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    openFileDialog(dialog, parent, context, std::move(answered));
}

void chooseFolder(QWidget* parent, const QString& title, QObject* context,
                  std::function<void(const QString&)> answered) {
    if (answerFromScript<const QString&>(title, context, answered)) {
        return;
    }
    auto* dialog = new QFileDialog(parent, title);
    dialog->setFileMode(QFileDialog::Directory);
    // Together with Directory mode, the picker lists folders only and answers a folder path.
    dialog->setOption(QFileDialog::ShowDirsOnly);
    openFileDialog(dialog, parent, context, std::move(answered));
}

} // namespace kelvaro::ui::dialogs
